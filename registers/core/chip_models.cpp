/*
 * Holds the fixed table of chip models and the two register-slot lists, one per family. Slots are
 * found by chip code, by family or by array length, and every byte goes to files as two hex
 * digits.
 */
#include "registers/core/chip_models.h"

namespace quor::registers {

namespace {

constexpr std::array<ChipModel, 6> models{{
    {1, "K3A", 8, ChipFamily::k},
    {2, "K3B", 16, ChipFamily::k},
    {3, "R5A", 8, ChipFamily::r5},
    {4, "R5B", 12, ChipFamily::r5},
    {5, "K4A", 8, ChipFamily::k},
    {6, "K4B", 16, ChipFamily::k},
}};

// The slots a register data array carries, in array order. The R5 array is shorter and skips
// slots 19, 20 and 26..29.
constexpr std::array<int, 14> kFamilySlots{16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
constexpr std::array<int, 8> r5FamilySlots{16, 17, 18, 21, 22, 23, 24, 25};

}  // namespace

const ChipModel* findChipModel(int chipCode) {
    for (const ChipModel& model : models) {
        if (model.code == chipCode) return &model;
    }
    return nullptr;
}

// The two lists differ in length, so the length alone tells the family. 14 values give the K
// slots, 8 give the R5 slots, and an imported array of any other size maps to nothing.
std::span<const int> registerDataSlots(std::size_t count) {
    if (count == kFamilySlots.size()) return kFamilySlots;
    if (count == r5FamilySlots.size()) return r5FamilySlots;
    return {};
}

std::span<const int> registerDataSlots(ChipFamily family) {
    return family == ChipFamily::k ? std::span<const int>(kFamilySlots)
                                   : std::span<const int>(r5FamilySlots);
}

std::string hexByte(std::uint8_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    // The high nibble comes first: 0x3C gives "3C".
    return {digits[value >> 4], digits[value & 0x0F]};
}

}  // namespace quor::registers
