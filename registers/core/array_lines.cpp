/*
 * Formats register image slots as the C array lines of the register files. One helper writes any
 * slot list as a name, a count and upper-case hex values. The sensitivity and data lines pick
 * their slots for it, and the address line is fixed text per family.
 */
#include "registers/core/array_lines.h"

#include <algorithm>
#include <span>

namespace quor::registers {

namespace {

// The bracketed count is the slot count, so it always matches the values given. For example, slots
// {16,17} holding 0x0A and 0xFF give "X[2]={0x0A,0xFF};".
std::string arrayLine(std::string_view identifier, const RegisterImage& image,
                      std::span<const int> slots) {
    std::string line(identifier);
    line += '[';
    line += std::to_string(slots.size());
    line += "]={";
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) line += ',';
        line += "0x";
        line += hexByte(image[static_cast<std::size_t>(slots[i])]);
    }
    line += "};";
    return line;
}

}  // namespace

std::string sensitivityArrayLine(std::string_view identifier, int keyCount,
                                 const RegisterImage& image) {
    constexpr std::array<int, 16> keySlots{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // A key count below 0 gives an empty array, and one above 16 gives all sixteen thresholds.
    const auto count = static_cast<std::size_t>(std::clamp(keyCount, 0, 16));
    return arrayLine(identifier, image, std::span<const int>(keySlots).first(count));
}

std::string_view registerAddressArrayLine(ChipFamily family) {
    return family == ChipFamily::k
               ? "VuveZaruzRegAdd[14]={0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27,0x28,0x29,0x2a,"
                 "0x2b,0x2c,0x2d};"
               : "VuveZaruzRegAdd[8]={0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27};";
}

std::string registerDataArrayLine(ChipFamily family, const RegisterImage& image) {
    return arrayLine("VuveZaruzRegDat", image, registerDataSlots(family));
}

}  // namespace quor::registers
