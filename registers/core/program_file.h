#pragma once
// The program file: a C source for the host microcontroller that brings the chip up with the
// thresholds and register values of the register image, followed by the family's driver text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "registers/core/chip_models.h"

namespace quor::registers {

// The file's lines without line ends, for chip codes 1..6; empty for any other code.
// busAddress is only written into K-family files; R5 chips are addressed without it.
std::vector<std::string> programFileLines(int chipCode, std::uint8_t busAddress,
                                          const RegisterImage& image);

// "QuorK3A.c" ... "QuorK4B.c"; empty for other codes, meaning: keep the dialog's last name.
std::string proposedProgramFileName(int chipCode);

// The file's bytes: CR LF after every line, the last included.
std::string joinLinesCrLf(const std::vector<std::string>& lines);

}  // namespace quor::registers
