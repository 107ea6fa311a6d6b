/*
 * Formats byte values as upper-case hex text. hexByteText and shortHexText keep only the low 8
 * bits and add an H suffix; hexDump writes two digits per byte with no separators.
 */
#include "kit/core/text_forms.h"

#include <cstdio>

namespace quor {

std::string hexByteText(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02XH", value & 0xFFu);
    return text;
}

std::string shortHexText(unsigned value) {
    value &= 0xFFu;
    if (value < 10) return std::string(1, static_cast<char>('0' + value)) + "H";
    return hexByteText(value);
}

std::string hexDump(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

} // namespace quor
