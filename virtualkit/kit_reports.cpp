/*
 * Board-side framing. frameAccepted checks a 65-byte output frame's id and marker, and compares
 * the sum of bytes 2..8 against the byte at a command-dependent index. ReportBuilder lays out an
 * input report whose last byte is the complemented sum of bytes 1..length-2.
 */
#include "virtualkit/kit_reports.h"

#include <utility>

namespace quor::virtualkit {

// Threshold-block and register-image frames keep their checksum at bytes 23 and 40; every other
// command keeps it at byte 10.
std::size_t frameChecksumIndex(std::uint8_t command) {
    switch (command) {
        case code::thresholdBlock:
            return 23;
        case code::registerImage:
            return 40;
        default:
            return 10;
    }
}

std::uint8_t frameChecksum(const std::uint8_t* frame) {
    unsigned sum = 0;
    for (std::size_t i = 2; i <= 8; ++i) sum += frame[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

bool frameAccepted(const std::uint8_t* frame, std::size_t length) {
    if (frame == nullptr || length != frameLength) return false;
    if (frame[0] != 0 || frame[1] != frameMarker) return false;
    return frame[frameChecksumIndex(frame[4])] == frameChecksum(frame);
}

std::uint8_t reportChecksum(const std::uint8_t* report, std::size_t length) {
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < length; ++i) sum += report[i];
    return static_cast<std::uint8_t>(~sum & 0xFF);
}

ReportBuilder::ReportBuilder(std::uint8_t type, std::size_t length, std::uint8_t chipCode)
    : bytes_(length < 8 ? 8 : length, 0) {
    bytes_[1] = reportMarker;
    bytes_[2] = static_cast<std::uint8_t>(bytes_.size() - 8);  // payload length
    bytes_[3] = chipCode;
    bytes_[4] = type;
}

void ReportBuilder::set(std::size_t index, std::uint8_t value) {
    if (index + 1 < bytes_.size()) bytes_[index] = value;
}

void ReportBuilder::setWord(std::size_t index, std::uint16_t value) {
    set(index, static_cast<std::uint8_t>(value >> 8));
    set(index + 1, static_cast<std::uint8_t>(value & 0xFF));
}

Report ReportBuilder::finish() {
    // The checksum covers every byte set so far, so all set calls must come before finish; the
    // builder's bytes are moved out and it must not be used afterwards.
    bytes_.back() = reportChecksum(bytes_.data(), bytes_.size());
    return std::move(bytes_);
}

}  // namespace quor::virtualkit
