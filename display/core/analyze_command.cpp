/*
 * Runs the analyze command. runAnalyzeCommand turns the words after the command name into a file,
 * two sample ranges and a minimum ratio, then calls runAnalyze. runAnalyze checks the ranges,
 * streams the file once through forEachDataFileSample and adds each sample inside the idle or
 * touch range to per-channel accumulators. The file's sample count is known only after the read,
 * so the check that a range ends inside the file comes afterwards. Nothing reaches `out` until
 * every check has passed; then each channel's idle and touch results become one CSV row through
 * analyzeIdleTouch.
 */
#include "display/core/analyze_command.h"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>

#include "display/core/data_file_samples.h"
#include "display/core/span_statistics.h"

namespace quor {
namespace {

// Any other failure, bad words or bad ranges alike, exits with exitUsage.
constexpr int exitFileError = 1;
constexpr int exitUsage = 2;

constexpr const char* usage =
    "usage: analyze FILE --idle A:B --touch C:D [--min-snr X]\n"
    "  A:B, C:D  inclusive ranges of sample numbers, counted from 1 as export-csv numbers them\n"
    "  X         the lowest passing signal-to-noise ratio (default 5)\n";

// The whole text must be decimal digits that fit in 64 bits: from_chars rejects a sign or an
// overflow, and the end-pointer test rejects trailing text such as "12x".
std::optional<std::uint64_t> parseCount(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// from_chars also accepts "inf" and "nan", which the isfinite test refuses along with negative
// values.
std::optional<double> parseMinSnr(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// Both ends are inclusive, so the range 5:5 holds sample 5 alone.
bool inRange(std::uint64_t n, SampleRange r) {
    return n >= r.first && n <= r.last;
}

std::string rangeText(SampleRange r) {
    return std::to_string(r.first) + ":" + std::to_string(r.last);
}

}  // namespace

// Splits at the first colon, so "3:4:5" fails because "4:5" is not a count, and "1:" fails on its
// empty end.
std::optional<SampleRange> parseSampleRange(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto first = parseCount(text.substr(0, colon));
    const auto last = parseCount(text.substr(colon + 1));
    if (!first || !last) return std::nullopt;
    return SampleRange{*first, *last};
}

int runAnalyze(const std::filesystem::path& file, SampleRange idle, SampleRange touch,
               double minSnr, std::ostream& out, std::ostream& err) {
    // Rejects "0:10", since numbering starts at 1, and "10:5", which holds no sample; both are
    // refused before the file is opened.
    for (const auto& [name, range] : {std::pair{"idle", idle}, std::pair{"touch", touch}}) {
        if (range.first == 0 || range.first > range.last) {
            err << "analyze: the " << name << " range " << rangeText(range)
                << " is empty or starts before sample 1\n";
            return exitUsage;
        }
    }

    // One accumulator per channel for each range; the ranges may overlap, and then a sample is
    // added to both.
    std::array<StatisticsAccumulator, dataFileChannelCount> idleStats{};
    std::array<StatisticsAccumulator, dataFileChannelCount> touchStats{};
    std::uint64_t sampleCount = 0;
    const std::string error =
        forEachDataFileSample(file, [&](std::uint64_t number, const SampleValues& values) {
            // Numbers arrive in increasing order from 1, so after the read this holds the file's
            // sample count, 0 when no line was accepted.
            sampleCount = number;
            const bool isIdle = inRange(number, idle);
            const bool isTouch = inRange(number, touch);
            if (!isIdle && !isTouch) return;
            for (std::size_t k = 0; k < values.size(); ++k) {
                if (isIdle) idleStats[k].add(values[k]);
                if (isTouch) touchStats[k].add(values[k]);
            }
        });
    // A read error exits with status 1 before the range ends are checked against the partial
    // count.
    if (!error.empty()) {
        err << "analyze: " << error << "\n";
        return exitFileError;
    }
    for (const auto& [name, range] : {std::pair{"idle", idle}, std::pair{"touch", touch}}) {
        // Example: a file of 100 samples with --touch 90:120 exits with status 2 after the full
        // read, with nothing written to `out`.
        if (range.last > sampleCount) {
            err << "analyze: the " << name << " range " << rangeText(range)
                << " reaches outside the file, which has " << sampleCount << " samples\n";
            return exitUsage;
        }
    }

    out << analysisCsvHeader() << "\n";
    for (int k = 0; k < dataFileChannelCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        out << analysisCsvRow(channelName(k), analyzeIdleTouch(idleStats[i].result(),
                                                               touchStats[i].result(), minSnr))
            << "\n";
    }
    return 0;
}

// Flags may come in any order and around FILE; a repeated --idle, --touch or --min-snr replaces
// the earlier value.
int runAnalyzeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> file;
    std::optional<SampleRange> idle;
    std::optional<SampleRange> touch;
    double minSnr = defaultMinSnr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool hasValue = i + 1 < args.size();
        if (word == "--idle" || word == "--touch") {
            // A flag as the last word has no value and is reported the same as a malformed one.
            const auto range = hasValue ? parseSampleRange(args[i + 1]) : std::nullopt;
            if (!range) {
                err << "analyze: " << word << " needs a range A:B\n" << usage;
                return exitUsage;
            }
            (word == "--idle" ? idle : touch) = range;
            // Steps over the value word just consumed.
            ++i;
        } else if (word == "--min-snr") {
            const auto value = hasValue ? parseMinSnr(args[i + 1]) : std::nullopt;
            if (!value) {
                err << "analyze: --min-snr needs a number of 0 or more\n" << usage;
                return exitUsage;
            }
            minSnr = *value;
            ++i;
        } else if (word.starts_with("--") || file) {
            err << "analyze: unexpected argument \"" << word << "\"\n" << usage;
            return exitUsage;
        } else {
            file = word;
        }
    }
    if (!file || !idle || !touch) {
        err << "analyze: FILE, --idle and --touch are required\n" << usage;
        return exitUsage;
    }
    return runAnalyze(*file, *idle, *touch, minSnr, out, err);
}

}  // namespace quor
