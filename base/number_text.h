#pragma once
// The number rule of the boxes where the user types a value (threshold boxes, register window).
// Decimal unless a hex letter appears or the text ends in "H"/"h"; a space ends the number;
// anything else is skipped. The accumulator is a signed 32-bit value that wraps.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quor {

// text is the box text in the 8-bit code page (every byte of a non-ASCII character is skipped,
// so Latin-1 or the locale's multi-byte form give the same result). Empty text gives nothing;
// text without digits or hex letters gives 0.
std::optional<std::int32_t> parseNumberText(std::string_view text);

}  // namespace quor
