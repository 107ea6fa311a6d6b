#pragma once
// A stricter look at a file before it is imported without a person watching: the windows'
// import loads whatever it recognises and ignores the rest in silence, but a script asking for a
// program file from a project file must hear when that file holds no configuration at all or
// a value that is not two hex digits.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quor::registers {

struct ImportProblem {
    enum class Kind { noConfiguration, badValue };
    Kind kind;
    std::size_t lineNumber = 0;  // 1-based; 0 for noConfiguration
    std::string lineText;        // the offending line
};

// Lines as the import reads them (8-bit text, no line ends). Nothing when the file gives at
// least one sensitivity or register data line and every value of such a line is two hex digits.
std::optional<ImportProblem> findImportProblem(const std::vector<std::string>& lines);

}  // namespace quor::registers
