#pragma once
// The three array lines that project files and program files share, and that the import reads
// back by fixed character positions.
#include <cstddef>
#include <string>
#include <string_view>

#include "registers/core/chip_models.h"

namespace quor::registers {

// identifier "[" count "]={0x" T0 ",0x" T1 ... "};" with the thresholds of keys 0..count-1.
std::string sensitivityArrayLine(std::string_view identifier, int keyCount,
                                 const RegisterImage& image);

// The fixed list of register addresses of the family (14 or 8 of them, lower-case hex).
std::string_view registerAddressArrayLine(ChipFamily family);

// "VuveZaruzRegDat[" count "]={0x" ... "};" with the family's register slots.
std::string registerDataArrayLine(ChipFamily family, const RegisterImage& image);

}  // namespace quor::registers
