#pragma once
// Reading configuration lines back from a project file or a generated program file. The parser
// only finds what each line holds; the window applies the steps in file order (boxes, check
// boxes, register layout), and applyImportStep does the part that touches plain state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "registers/core/chip_models.h"

namespace quor::registers {

// A sensitivity array line: values.size() is its count (8, 12 or 16); value i is the threshold
// of key i. chipCode is set when the identifier names a model (program files), and empty for the
// project files' "VuveZaruzArrySensing".
struct ThresholdsStep {
    std::vector<std::uint8_t> values;
    std::optional<int> chipCode;
};

// A register data array line: values.size() is its count, 14 (K family) or 8 (R5 family); the
// values belong to the slots registerDataSlots(count) in order.
struct RegisterDataStep {
    std::vector<std::uint8_t> values;
};

// The bus address line of a K-family program file, naming 0xAC or 0xAE.
struct BusAddressStep {
    std::uint8_t busAddress;
};

using ImportStep = std::variant<ThresholdsStep, RegisterDataStep, BusAddressStep>;

// Lines are 8-bit text without line ends. Lines that hold nothing recognised give no step, and
// so do array lines with a count the file formats never write or too short for their count:
// such a line is dropped whole, never loaded in part.
std::vector<ImportStep> parseImportLines(const std::vector<std::string>& lines);

// One line of the above: its step, or nothing when the import skips it.
std::optional<ImportStep> parseImportLine(std::string_view line);

// A file's bytes as lines; CR, LF and CR LF each end a line. A last line without an end counts.
std::vector<std::string> splitLines(std::string_view bytes);

// The plain-state effect of one step: thresholds into slots 0..n-1, register data into the
// count's slots, the model code and the bus address. Window effects are the caller's.
void applyImportStep(const ImportStep& step, RegisterImage& image, std::uint8_t& chipCode,
                     std::uint8_t& busAddress);

}  // namespace quor::registers
