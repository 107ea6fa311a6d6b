#include "registers/core/import_check.h"

#include <variant>

#include "registers/core/import_parser.h"

namespace quor::registers {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The parser takes value i from the two characters at 5i+3 and 5i+4 after the "{".
bool valuesAreHex(const std::string& line, std::size_t count) {
    const std::size_t brace = line.find('{');
    if (brace == std::string::npos) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = brace + 5 * i + 3;
        if (at + 1 >= line.size() || !isHexDigit(line[at]) || !isHexDigit(line[at + 1]))
            return false;
    }
    return true;
}

}  // namespace

std::optional<ImportProblem> findImportProblem(const std::vector<std::string>& lines) {
    bool configuration = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        for (const ImportStep& step : parseImportLines({lines[n]})) {
            std::size_t count = 0;
            if (const auto* thresholds = std::get_if<ThresholdsStep>(&step)) {
                count = thresholds->values.size();
            } else if (const auto* data = std::get_if<RegisterDataStep>(&step)) {
                count = data->values.size();
            } else {
                continue;
            }
            configuration = true;
            if (!valuesAreHex(lines[n], count))
                return ImportProblem{ImportProblem::Kind::badValue, n + 1, lines[n]};
        }
    }
    if (!configuration) return ImportProblem{ImportProblem::Kind::noConfiguration, 0, {}};
    return std::nullopt;
}

}  // namespace quor::registers
