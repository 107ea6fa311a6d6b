#pragma once
// Command frames: the 65-byte output reports that carry every command and register write to the
// kit. All senders share SessionState::commandBuffer and set only their own bytes, so bytes a
// sender leaves alone keep what the previous frame put there. Nothing is built or written while
// no kit is open; write failures are ignored (reconnection is the link's business).
#include <cstdint>

#include "base/session_state.h"

namespace quor {

inline constexpr std::uint8_t frameMarker = 0x3A;

namespace command {
inline constexpr std::uint8_t writeRegister = 0xAA;
inline constexpr std::uint8_t readback = 0xA5;
inline constexpr std::uint8_t k2aSetup = 0x5C;
inline constexpr std::uint8_t waveformStart = 0x57;
inline constexpr std::uint8_t keyValues = 0x5A;
inline constexpr std::uint8_t padCapacitance = 0xB6;
inline constexpr std::uint8_t offlineSave = 0x59;
inline constexpr std::uint8_t offlineView = 0x5B;
inline constexpr std::uint8_t offlineClear = 0xCC;
inline constexpr std::uint8_t readRegisters = 0xAB;
inline constexpr std::uint8_t thresholdBlock = 0xAE;
inline constexpr std::uint8_t registerImage = 0xAF;
} // namespace command

// Low 8 bits of the sum of bytes 2..8: the checksum of every frame form.
std::uint8_t frameChecksum(const std::array<std::uint8_t, 65>& buffer);

void writeRegister(SessionState& s, std::uint8_t reg, std::uint8_t value);
void sendCommand(SessionState& s, std::uint8_t code);
void sendThresholds(SessionState& s);
void sendRegisterImage(SessionState& s);

} // namespace quor
