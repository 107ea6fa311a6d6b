/*
 * Checks an import beside the parser instead of parsing again. take counts every line, notes any
 * sensitivity or register data step, and keeps the first such line whose value positions are not
 * all hex digits. problem reports that bad value first, then a missing configuration. Lines must
 * be taken in file order, each with the step the parser gave it, or the line numbers drift.
 */
#include "registers/core/import_check.h"

#include <variant>

namespace quor::registers {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The parser takes value i from the two characters at 5i+3 and 5i+4 after the "{".
bool valuesAreHex(std::string_view line, std::size_t count) {
    const std::size_t brace = line.find('{');
    if (brace == std::string_view::npos) return false;
    for (std::size_t i = 0; i < count; ++i) {
        // Value 1 after a brace at index 10 is read from indices 18 and 19.
        const std::size_t at = brace + 5 * i + 3;
        if (at + 1 >= line.size() || !isHexDigit(line[at]) || !isHexDigit(line[at + 1]))
            return false;
    }
    return true;
}

std::size_t valueCount(const ImportStep& step) {
    if (const auto* thresholds = std::get_if<ThresholdsStep>(&step))
        return thresholds->values.size();
    if (const auto* data = std::get_if<RegisterDataStep>(&step)) return data->values.size();
    return 0;
}

}  // namespace

void ImportCheck::take(std::string_view line, const std::optional<ImportStep>& step) {
    ++lines_;
    if (!step) return;
    const std::size_t count = valueCount(*step);
    // Bus address steps carry no values, so they never count as configuration.
    if (count == 0) return;
    configuration_ = true;
    if (!badValue_ && !valuesAreHex(line, count))
        badValue_ = ImportProblem{ImportProblem::Kind::badValue, lines_, std::string(line)};
}

std::optional<ImportProblem> ImportCheck::problem() const {
    if (badValue_) return badValue_;
    if (!configuration_) return ImportProblem{ImportProblem::Kind::noConfiguration, 0, {}};
    return std::nullopt;
}

std::optional<ImportProblem> findImportProblem(const std::vector<std::string>& lines) {
    ImportCheck check;
    for (const std::string& line : lines) check.take(line, parseImportLine(line));
    return check.problem();
}

}  // namespace quor::registers
