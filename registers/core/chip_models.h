#pragma once
// The six chip models as the register files know them: code, name, key count and register
// family. The family decides which registers follow the key thresholds in a file and which
// driver text a program file carries.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quor::registers {

// Same layout as SessionState::registerImage: slots 0..15 key thresholds, slot 16 + r register
// 0x20 + r on both families.
using RegisterImage = std::array<std::uint8_t, 30>;

enum class ChipFamily { k, r5 };

struct ChipModel {
    int code;               // chipCode, 1..6
    std::string_view name;  // "K3A", used in identifiers and file names
    int keyCount;           // values in the sensitivity array
    ChipFamily family;
};

// nullptr for any code outside 1..6 (files then stay empty).
const ChipModel* findChipModel(int chipCode);

// The registerImage slots behind the values of a register data array of `count` values:
// 14 (K family) or 8 (R5 family); empty for any other count.
std::span<const int> registerDataSlots(std::size_t count);
std::span<const int> registerDataSlots(ChipFamily family);

// A byte as two upper-case hex digits, the notation of every configuration value in files.
std::string hexByte(std::uint8_t value);

}  // namespace quor::registers
