#pragma once
// The fixed C driver a program file ends with: one text per chip family, emitted word for word
// apart from the model code, the key count and the R5B additions.
#include <string>
#include <vector>

#include "registers/core/chip_models.h"

namespace quor::registers {

// The driver's lines without line ends. The last line is empty, so a file written with CR LF
// after every line ends with CR LF CR LF.
std::vector<std::string> driverTextLines(const ChipModel& model);

}  // namespace quor::registers
