#pragma once
// Frames and report checks written from the protocol description, independently of the virtual
// kit's own helpers, so the tests do not just repeat the code under test.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/hid_device.h"

namespace quor::virtualkit::test {

using Bytes = std::vector<std::uint8_t>;
using FrameBytes = std::array<std::uint8_t, 65>;

inline std::uint8_t sumLow(const FrameBytes& f, int from, int to) {
    unsigned sum = 0;
    for (int i = from; i <= to; ++i) sum += f[static_cast<std::size_t>(i)];
    return static_cast<std::uint8_t>(sum);
}

// A register write or one-byte command, with bus address 0xAC and supply 5 unless told.
inline FrameBytes shortFrame(std::uint8_t chip, std::uint8_t command, std::uint8_t b7,
                             std::uint8_t b8, std::uint8_t address = 0xAC) {
    FrameBytes f{};
    f[1] = 0x3A;
    f[2] = 0x06;
    f[3] = chip;
    f[4] = command;
    f[5] = address;
    f[6] = 5;
    f[7] = b7;
    f[8] = b8;
    f[10] = sumLow(f, 2, 8);
    return f;
}

inline FrameBytes writeFrame(std::uint8_t chip, std::uint8_t reg, std::uint8_t value) {
    return shortFrame(chip, 0xAA, reg, value);
}

inline FrameBytes commandFrame(std::uint8_t chip, std::uint8_t command) {
    return shortFrame(chip, command, command, 0);
}

// Command 0xAE (16 values) or 0xAF (30 values), checksum behind the payload.
inline FrameBytes longFrame(std::uint8_t chip, std::uint8_t command, const Bytes& payload) {
    FrameBytes f{};
    f[1] = 0x3A;
    f[2] = 0x13;
    f[3] = chip;
    f[4] = command;
    f[5] = 0xAC;
    f[6] = 5;
    for (std::size_t i = 0; i < payload.size(); ++i) f[7 + i] = payload[i];
    f[command == 0xAE ? 23 : 40] = sumLow(f, 2, 8);
    return f;
}

// The tool's acceptance test of an input report: marker in byte 1, and the low byte of the sum
// of bytes 1..L-1 plus one is zero.
inline bool reportPassesCheck(const Bytes& r) {
    if (r.size() < 8 || r[0] != 0 || r[1] != 0x3B) return false;
    unsigned sum = 0;
    for (std::size_t i = 1; i < r.size(); ++i) sum += r[i];
    return ((sum + 1) & 0xFF) == 0;
}

inline unsigned word(const Bytes& r, std::size_t i) {
    return 256u * r[i] + r[i + 1];
}

inline std::optional<Bytes> readReport(const hid::DevicePtr& device, int timeoutMs = 0) {
    Bytes buf(1100);
    const int n = device->read(buf.data(), buf.size(), timeoutMs);
    if (n <= 0) return std::nullopt;
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}

inline std::vector<Bytes> readAll(const hid::DevicePtr& device) {
    std::vector<Bytes> out;
    while (auto r = readReport(device)) out.push_back(*r);
    return out;
}

// A stream clock the test moves by hand.
struct FakeClock {
    std::chrono::steady_clock::time_point now =
        std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    void advance(std::chrono::nanoseconds d) { now += d; }
};

}  // namespace quor::virtualkit::test
