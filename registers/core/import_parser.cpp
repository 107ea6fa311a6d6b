#include "registers/core/import_parser.h"

#include <array>
#include <span>
#include <utility>

namespace quor::registers {

namespace {

struct SensitivityIdentifier {
    std::string_view text;
    std::optional<int> chipCode;
};

constexpr std::string_view projectSensitivityArray = "VuveZaruzArrySensing[";

constexpr std::array<SensitivityIdentifier, 7> sensitivityIdentifiers{{
    {projectSensitivityArray, std::nullopt},
    {"QuorTK3AArrySensing[", 1},
    {"QuorTK3BArrySensing[", 2},
    {"QuorTR5AArrySensing[", 3},
    {"QuorTR5BArrySensing[", 4},
    {"QuorTK4AArrySensing[", 5},
    {"QuorTK4BArrySensing[", 6},
}};

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Anything but a hex digit counts as -1; older releases read files this way, and a file that
// loads with odd values must keep loading with the same odd values.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads "<count>]={" from just after the "[" and then the values by their fixed positions
// relative to the "{": value i is the two characters at 5i+3 and 5i+4, whatever lies between.
// Returns nothing unless the count is one of `allowedCounts` and the line reaches the last
// position the count implies.
std::optional<std::vector<std::uint8_t>> readArrayValues(std::string_view line,
                                                         std::size_t afterBracket,
                                                         std::span<const int> allowedCounts) {
    std::size_t at = afterBracket;
    int count = 0;
    for (int digits = 0; digits < 2 && at < line.size() && isDecimalDigit(line[at]); ++digits) {
        count = count * 10 + (line[at] - '0');
        ++at;
    }
    if (at == afterBracket || line.substr(at, 3) != "]={") return std::nullopt;
    bool allowed = false;
    for (int c : allowedCounts) allowed = allowed || c == count;
    if (!allowed) return std::nullopt;

    const std::size_t brace = at + 2;
    const auto n = static_cast<std::size_t>(count);
    if (brace + 5 * (n - 1) + 4 >= line.size()) return std::nullopt;

    std::vector<std::uint8_t> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int first = hexDigitValue(line[brace + 5 * i + 3]);
        const int second = hexDigitValue(line[brace + 5 * i + 4]);
        values[i] = static_cast<std::uint8_t>((16 * first + second) & 0xFF);
    }
    return values;
}

constexpr std::array<int, 3> thresholdCounts{8, 12, 16};
constexpr std::array<int, 2> registerDataCounts{14, 8};

// "#define   PartAdd ..." recognised by four fixed characters; the address is the second hex
// digit of "0xac"/"0xae" in column 31.
std::optional<ImportStep> busAddressStep(std::string_view line) {
    if (line.size() < 17 || line[10] != 'P' || line[11] != 'a' || line[14] != 'A' ||
        line[16] != 'd') {
        return std::nullopt;
    }
    if (line.size() < 31) return std::nullopt;
    if (line[30] == 'c') return BusAddressStep{0xAC};
    if (line[30] == 'e') return BusAddressStep{0xAE};
    return std::nullopt;
}

constexpr std::string_view addressArray = "VuveZaruzRegAdd[";
constexpr std::string_view dataArray = "VuveZaruzRegDat[";
constexpr std::string_view projectMark = "@";

// A K3A project file carries its three array lines behind an "@"; without the mark they are the
// lines a K3B project file holds, and are read the same way, so that a saved K3A project loads
// back. Only the project file's own identifiers take the mark.
std::string_view withoutProjectMark(std::string_view line) {
    if (!line.starts_with(projectMark)) return line;
    const std::string_view rest = line.substr(projectMark.size());
    for (std::string_view id : {projectSensitivityArray, addressArray, dataArray}) {
        if (rest.starts_with(id)) return rest;
    }
    return line;
}

std::optional<ImportStep> parseLine(std::string_view line) {
    if (line.empty() || line.front() == '/' || line.find('[') == std::string_view::npos) {
        return std::nullopt;
    }
    line = withoutProjectMark(line);
    for (const SensitivityIdentifier& id : sensitivityIdentifiers) {
        if (!line.starts_with(id.text)) continue;
        auto values = readArrayValues(line, id.text.size(), thresholdCounts);
        if (!values) return std::nullopt;
        return ThresholdsStep{std::move(*values), id.chipCode};
    }
    if (line.starts_with(addressArray)) return std::nullopt;
    if (line.starts_with(dataArray)) {
        auto values = readArrayValues(line, dataArray.size(), registerDataCounts);
        if (!values) return std::nullopt;
        return RegisterDataStep{std::move(*values)};
    }
    return busAddressStep(line);
}

}  // namespace

std::optional<ImportStep> parseImportLine(std::string_view line) { return parseLine(line); }

std::vector<ImportStep> parseImportLines(const std::vector<std::string>& lines) {
    std::vector<ImportStep> steps;
    for (const std::string& line : lines) {
        if (auto step = parseLine(line)) steps.push_back(std::move(*step));
    }
    return steps;
}

std::vector<std::string> splitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c != '\r' && c != '\n') {
            ++at;
            continue;
        }
        lines.emplace_back(bytes.substr(start, at - start));
        at += (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ? 2 : 1;
        start = at;
    }
    if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
    return lines;
}

void applyImportStep(const ImportStep& step, RegisterImage& image, std::uint8_t& chipCode,
                     std::uint8_t& busAddress) {
    if (const auto* thresholds = std::get_if<ThresholdsStep>(&step)) {
        for (std::size_t key = 0; key < thresholds->values.size() && key < 16; ++key) {
            image[key] = thresholds->values[key];
        }
        if (thresholds->chipCode) chipCode = static_cast<std::uint8_t>(*thresholds->chipCode);
    } else if (const auto* data = std::get_if<RegisterDataStep>(&step)) {
        const std::span<const int> slots = registerDataSlots(data->values.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            image[static_cast<std::size_t>(slots[i])] = data->values[i];
        }
    } else if (const auto* address = std::get_if<BusAddressStep>(&step)) {
        busAddress = address->busAddress;
    }
}

}  // namespace quor::registers
