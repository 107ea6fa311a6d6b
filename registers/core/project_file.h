#pragma once
// The project file: the thresholds and register values of a K3A or K3B as readable key lines
// plus the array lines the import understands.
#include <string>
#include <vector>

#include "registers/core/chip_models.h"

namespace quor::registers {

// The file's lines without line ends. Only K3A (code 1) and K3B (code 2) have a layout; every
// other model gives no lines (an empty file).
std::vector<std::string> projectFileLines(int chipCode, const RegisterImage& image);

// "QuorK3A.txt", "QuorK3B.txt", "QuorR5A.txt", "QuorR5B.txt"; empty for other codes, meaning:
// keep the dialog's last name.
std::string proposedProjectFileName(int chipCode);

}  // namespace quor::registers
