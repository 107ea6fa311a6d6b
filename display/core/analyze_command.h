#pragma once
// The headless analysis of a waveform data file:
//
//   analyze FILE --idle A:B --touch C:D [--min-snr X]
//
// A..B and C..D are inclusive ranges of sample numbers as `export-csv` numbers them (from 1).
// Prints the analysis CSV (span_statistics.h) with one row per channel, K00..K17, to `out`.
// Exit status: 0 done; 1 the file cannot be read; 2 a malformed command line, or a range that
// is empty or reaches outside the file (a message on `err`, nothing on `out`).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

struct SampleRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

// "A:B" with A and B decimal numbers; nothing for any other text. A > B is returned as given
// (an empty range is the caller's error to report).
std::optional<SampleRange> parseSampleRange(std::string_view text);

int runAnalyze(const std::filesystem::path& file, SampleRange idle, SampleRange touch,
               double minSnr, std::ostream& out, std::ostream& err);

// `args` are the words after "analyze".
int runAnalyzeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quor
