#pragma once
// A stricter look at a file while it is imported without a person watching: the windows' import
// loads whatever it recognises and ignores the rest in silence, but a script asking for a
// program file from a project file must hear when that file holds no configuration at all or
// a value that is not two hex digits.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registers/core/import_parser.h"

namespace quor::registers {

struct ImportProblem {
    enum class Kind { noConfiguration, badValue };
    Kind kind;
    std::size_t lineNumber = 0;  // 1-based; 0 for noConfiguration
    std::string lineText;        // the offending line
};

// Follows an import line by line, beside it, so that the check needs no copy of the file.
class ImportCheck {
  public:
    // The next line as the import read it (8-bit text, no line end) and the step the import
    // took from it, if any.
    void take(std::string_view line, const std::optional<ImportStep>& step);
    // Nothing when the lines so far gave at least one sensitivity or register data line and
    // every value of such a line is two hex digits; otherwise the first problem.
    std::optional<ImportProblem> problem() const;

  private:
    std::size_t lines_ = 0;
    bool configuration_ = false;
    std::optional<ImportProblem> badValue_;
};

// The check of lines held in memory, parsed as the import parses them.
std::optional<ImportProblem> findImportProblem(const std::vector<std::string>& lines);

}  // namespace quor::registers
