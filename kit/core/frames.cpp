/*
 * Builds command frames in SessionState::commandBuffer and writes them to the kit's write handle.
 * Each sender returns at once without a handle, fills the seven-byte header through fillHeader,
 * lays its payload out from byte 7, stores frameChecksum's result after the payload and writes all
 * 65 bytes.
 */
#include "kit/core/frames.h"

namespace quor {
namespace {

void fillHeader(SessionState& s, std::uint8_t length, std::uint8_t code) {
    auto& b = s.commandBuffer;
    // 0 for the kit's unnumbered reports; a kit that numbers them expects its own id.
    b[0] = s.writeHandle ? s.writeHandle->outputReportId() : 0x00;
    b[1] = frameMarker;
    b[2] = length;
    b[3] = s.chipCode;
    b[4] = code;
    b[5] = s.busAddress;
    b[6] = s.supplyCode;
}

// Length 0x06, with the checksum at byte 10; the checksum sums bytes 2..8, which are the header
// fields and both argument bytes.
void sendShort(SessionState& s, std::uint8_t code, std::uint8_t byte7, std::uint8_t byte8) {
    if (s.writeHandle == noHandle) return;
    fillHeader(s, 0x06, code);
    auto& b = s.commandBuffer;
    b[7] = byte7;
    b[8] = byte8;
    b[9] = 0x00;
    b[10] = frameChecksum(b);
    (void)s.writeHandle->write(b.data(), b.size());
}

} // namespace

// For example, bytes 2..8 summing to 0x1A3 give 0xA3. Seven bytes cannot overflow an unsigned.
std::uint8_t frameChecksum(const std::array<std::uint8_t, 65>& buffer) {
    unsigned sum = 0;
    for (int i = 2; i <= 8; ++i) sum += buffer[static_cast<std::size_t>(i)];
    return static_cast<std::uint8_t>(sum);
}

void writeRegister(SessionState& s, std::uint8_t reg, std::uint8_t value) {
    sendShort(s, command::writeRegister, reg, value);
}

// A bare command repeats its own code in byte 7, with 0 in byte 8.
void sendCommand(SessionState& s, std::uint8_t code) { sendShort(s, code, code, 0x00); }

void sendThresholds(SessionState& s) {
    if (s.writeHandle == noHandle) return;
    fillHeader(s, 0x13, command::thresholdBlock);
    auto& b = s.commandBuffer;
    // Sixteen thresholds fill bytes 7..22, so the checksum goes to byte 23.
    for (int k = 0; k < 16; ++k) b[static_cast<std::size_t>(7 + k)] = s.keyThreshold(k);
    b[23] = frameChecksum(b);
    (void)s.writeHandle->write(b.data(), b.size());
}

void sendRegisterImage(SessionState& s) {
    if (s.writeHandle == noHandle) return;
    // The kit expects 0x13 here as in the threshold block, although this payload is longer.
    fillHeader(s, 0x13, command::registerImage);
    auto& b = s.commandBuffer;
    for (int i = 0; i < 30; ++i) b[static_cast<std::size_t>(7 + i)] = s.registerImage[static_cast<std::size_t>(i)];
    b[40] = frameChecksum(b);
    (void)s.writeHandle->write(b.data(), b.size());
}

} // namespace quor
