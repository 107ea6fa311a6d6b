/*
 * Reads a typed number. The base starts at 16 when the text ends in H or h; otherwise a hex letter
 * switches it to 16 only from that letter on. For example, "10A" reads 1 and 0 in decimal as 10,
 * then A gives 10*16+10 = 170; "12h" gives 0x12 = 18.
 */
#include "base/number_text.h"

namespace quor {

std::optional<std::int32_t> parseNumberText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char last = text.back();
    std::uint32_t base = (last == 'H' || last == 'h') ? 16U : 10U;
    // Unsigned arithmetic wraps without undefined behaviour; the result is read back as signed.
    std::uint32_t accumulator = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            accumulator = accumulator * base + static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            base = 16;
            accumulator = accumulator * 16U + static_cast<std::uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            base = 16;
            accumulator = accumulator * 16U + static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c == ' ') {
            // "7 9" gives 7.
            break;
        }
    }
    return static_cast<std::int32_t>(accumulator);
}

}  // namespace quor
