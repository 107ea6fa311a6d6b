#pragma once
// What travels between the program and the board, seen from the board's side: the output frames
// it accepts and the input reports it sends. Kept apart from the program's own protocol code on
// purpose, so that a mistake in one is caught by the other instead of being shared by both.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quor::virtualkit {

using Report = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kitVendorId = 0x1FC9;
inline constexpr std::uint16_t kitProductId = 0x0003;
inline constexpr std::size_t frameLength = 65;
inline constexpr std::size_t standardReportLength = 65;

inline constexpr std::uint8_t frameMarker = 0x3A;
inline constexpr std::uint8_t reportMarker = 0x3B;

// Command codes in byte 4 of a frame; a report's byte 4 names the command it answers.
namespace code {
inline constexpr std::uint8_t writeRegister = 0xAA;
inline constexpr std::uint8_t readback = 0xA5;
inline constexpr std::uint8_t fiveKeyReadback = 0x5C;
inline constexpr std::uint8_t waveform = 0x57;
inline constexpr std::uint8_t keyValues = 0x5A;
inline constexpr std::uint8_t touchMask = 0x58;
inline constexpr std::uint8_t padCapacitance = 0xB6;
inline constexpr std::uint8_t readRegisters = 0xAB;
inline constexpr std::uint8_t thresholdBlock = 0xAE;
inline constexpr std::uint8_t registerImage = 0xAF;
}  // namespace code

// Byte that holds a frame's checksum: the long frames carry it behind their payload.
std::size_t frameChecksumIndex(std::uint8_t command);

// Low 8 bits of the sum of bytes 2..8, the one checksum rule of every frame form.
std::uint8_t frameChecksum(const std::uint8_t* frame);

// A frame the board acts on: 65 bytes, report id 0, marker 0x3A, checksum in its place.
bool frameAccepted(const std::uint8_t* frame, std::size_t length);

// Complement of the low 8 bits of the sum of bytes 1..length-2.
std::uint8_t reportChecksum(const std::uint8_t* report, std::size_t length);

// Builds one input report of the board's declared length. Payload bytes that fall on or past the
// checksum byte of a short report are dropped rather than written out of bounds.
class ReportBuilder {
  public:
    ReportBuilder(std::uint8_t type, std::size_t length, std::uint8_t chipCode);
    void set(std::size_t index, std::uint8_t value);
    void setWord(std::size_t index, std::uint16_t value);  // big-endian at index, index + 1
    // Stores the checksum in the last byte and hands the report over.
    Report finish();

  private:
    Report bytes_;
};

}  // namespace quor::virtualkit
