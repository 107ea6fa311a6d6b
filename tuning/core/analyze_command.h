#pragma once
// The headless analysis of a waveform data file:
//
//   analyze FILE --idle A:B --touch C:D [--min-snr X]
//
// A..B and C..D are inclusive ranges of sample numbers as `export-csv` numbers them (from 1).
// Prints the analysis CSV (span_statistics.h) with one row per channel, K00..K17. What goes
// wrong is told as an AnalyzeProblem, for the command line to word in its language; nothing is
// printed then.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/regular_file_reader.h"

namespace quor {

struct SampleRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

// "A:B" with A and B decimal numbers; nothing for any other text. A > B is returned as given
// (an empty range is the caller's error to report).
std::optional<SampleRange> parseSampleRange(std::string_view text);

// A minimum SNR: a finite decimal number of 0 or more; nothing for any other text.
std::optional<double> parseMinSnr(std::string_view text);

struct AnalyzeRequest {
    std::string file;
    SampleRange idle;
    SampleRange touch;
    double minSnr = 0;
};

struct AnalyzeProblem {
    enum class Kind {
        // The words do not make a request (the usage helps):
        rangeExpected,       // `option` (--idle or --touch) without a range A:B after it
        minSnrExpected,      // --min-snr without a number of 0 or more after it
        unknownOption,       // `word`
        unexpectedArgument,  // `word`, a second FILE
        missingArguments,    // FILE, --idle or --touch not given
        // The request does not fit the file:
        emptyRange,        // `option`'s `range` is empty or starts at 0
        rangeOutsideFile,  // `option`'s `range` ends after the file's `sampleCount` samples
        unreadableFile,    // `readError`
    };
    Kind kind = Kind::missingArguments;
    std::string option;
    std::string word;
    SampleRange range;
    std::uint64_t sampleCount = 0;
    ReadError readError;

    // Whether the words themselves are wrong, rather than what they ask of the file.
    bool isUsage() const { return kind <= Kind::missingArguments; }
};

// `args` are the words after "analyze".
std::variant<AnalyzeRequest, AnalyzeProblem> parseAnalyzeArguments(
    const std::vector<std::string>& args);

// Writes the CSV to `out`, or nothing and returns the problem.
std::optional<AnalyzeProblem> runAnalyze(const AnalyzeRequest& request, std::ostream& out);

}  // namespace quor
