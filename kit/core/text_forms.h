#pragma once
// The text forms in which values appear in boxes: "04H" (hex byte), "2H"/"0AH" (short hex, used
// by the sensitivity box), zero-padded decimal for the chart labels, upper-case hex dumps.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quor {

std::string hexByteText(unsigned value);   // 4 -> "04H", 172 -> "ACH" (low 8 bits)
std::string shortHexText(unsigned value);  // 2 -> "2H", 10 -> "0AH", 31 -> "1FH"
std::string hexDump(const std::uint8_t* bytes, std::size_t count); // "003B..." upper case

} // namespace quor
