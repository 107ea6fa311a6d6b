#pragma once
// The program file as valid C99: the same register values, arrays and routines as the plain
// program file, but it compiles (cc -std=c99 -Wall -Werror) once the build defines the board's
// seven pin operations, for example with -D. A missing one stops the compiler at an #error that
// names it. Its array lines and bus address line are the plain file's, so the import reads it
// back the same way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "registers/core/chip_models.h"

namespace quor::registers {

// The pin operations the build must define, in the order the file checks them.
inline constexpr std::string_view pinOperations[] = {
    "QUOR_SDA_INPUT", "QUOR_SDA_OUTPUT", "QUOR_SDA_HIGH",   "QUOR_SDA_LOW",
    "QUOR_SCL_HIGH",  "QUOR_SCL_LOW",    "READ_SDA_STATUS",
};

// The lines without line ends, for chip codes 1..6; empty for any other code.
std::vector<std::string> compilableProgramFileLines(int chipCode, std::uint8_t busAddress,
                                                    const RegisterImage& image);

}  // namespace quor::registers
