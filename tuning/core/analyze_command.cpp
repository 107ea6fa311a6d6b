/*
 * Parses the words after "analyze" into a request, then reads the file through the import's reader
 * and adds each sample whose number falls in the idle or touch range to that range's per-channel
 * statistics. runAnalyze checks in order: empty ranges or ranges starting at 0 before the file is
 * opened, then read errors, then ranges ending past the sample count, which is known only after
 * the whole file is read. Nothing is written to `out` until every check passes.
 */
#include "tuning/core/analyze_command.h"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>

#include "base/os_file.h"
#include "recording/waveform_file.h"
#include "tuning/core/span_statistics.h"

namespace quor {
namespace {

// Only whole decimal digits are accepted: empty text, a sign, trailing characters such as "12x" or
// a value past uint64 all give nothing.
std::optional<std::uint64_t> parseCount(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Inclusive at both ends, so 3:5 holds 3, 4 and 5.
bool inRange(std::uint64_t n, SampleRange r) {
    return n >= r.first && n <= r.last;
}

AnalyzeProblem problem(AnalyzeProblem::Kind kind) {
    AnalyzeProblem p;
    p.kind = kind;
    return p;
}

AnalyzeProblem rangeProblem(AnalyzeProblem::Kind kind, const char* option, SampleRange range,
                            std::uint64_t sampleCount = 0) {
    AnalyzeProblem p = problem(kind);
    p.option = option;
    p.range = range;
    p.sampleCount = sampleCount;
    return p;
}

}  // namespace

// from_chars accepts "inf" and "nan", so the finiteness test is what rejects them; "1.5" gives
// 1.5, and "-1" gives nothing.
std::optional<double> parseMinSnr(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// The text is split at the first colon, so "5:" and "1:2:3" give nothing because each side must be
// a whole count.
std::optional<SampleRange> parseSampleRange(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto first = parseCount(text.substr(0, colon));
    const auto last = parseCount(text.substr(colon + 1));
    if (!first || !last) return std::nullopt;
    return SampleRange{*first, *last};
}

std::optional<AnalyzeProblem> runAnalyze(const AnalyzeRequest& request, std::ostream& out) {
    using Kind = AnalyzeProblem::Kind;
    const std::pair<const char*, SampleRange> spans[] = {{"--idle", request.idle},
                                                         {"--touch", request.touch}};
    // Sample numbers start at 1, so a range starting at 0 or with first > last is rejected before
    // any file is read.
    for (const auto& [option, range] : spans) {
        if (range.first == 0 || range.first > range.last)
            return rangeProblem(Kind::emptyRange, option, range);
    }

    // When the ranges overlap, a sample that lies in both is added to both.
    std::array<StatisticsAccumulator, waveformChannelCount> idleStats{};
    std::array<StatisticsAccumulator, waveformChannelCount> touchStats{};
    // The import's reader and numbering, so that the sample numbers are those of the chart and
    // of `export-csv`, line for line.
    WaveformValues lastValue{};
    WaveformFileReader reader(lastValue);
    reader.open(os::pathFromUtf8(request.file));
    reader.readAll([&](const WaveformValues& values) {
        // acceptedLines already counts the current line, so it is this sample's number, counting
        // from 1.
        const std::uint64_t number = reader.acceptedLines();
        const bool isIdle = inRange(number, request.idle);
        const bool isTouch = inRange(number, request.touch);
        if (!isIdle && !isTouch) return;
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (isIdle) idleStats[k].add(values[k]);
            if (isTouch) touchStats[k].add(values[k]);
        }
    });
    if (!reader.readError().ok()) {
        AnalyzeProblem p = problem(Kind::unreadableFile);
        p.readError = reader.readError();
        return p;
    }
    const std::uint64_t sampleCount = reader.acceptedLines();
    // For example, a 1000-sample file with --touch 900:1200 gives rangeOutsideFile carrying
    // sampleCount 1000.
    for (const auto& [option, range] : spans) {
        if (range.last > sampleCount)
            return rangeProblem(Kind::rangeOutsideFile, option, range, sampleCount);
    }

    out << analysisCsvHeader() << "\n";
    for (std::size_t k = 0; k < waveformChannelCount; ++k) {
        out << analysisCsvRow(
                   channelName(static_cast<int>(k)),
                   analyzeIdleTouch(idleStats[k].result(), touchStats[k].result(), request.minSnr))
            << "\n";
    }
    return std::nullopt;
}

// Options may come in any order, and a later --idle or --touch replaces an earlier one; the one
// word not starting with "--" is FILE.
std::variant<AnalyzeRequest, AnalyzeProblem> parseAnalyzeArguments(
    const std::vector<std::string>& args) {
    using Kind = AnalyzeProblem::Kind;
    std::optional<std::string> file;
    std::optional<SampleRange> idle;
    std::optional<SampleRange> touch;
    double minSnr = defaultMinSnr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool hasValue = i + 1 < args.size();
        if (word == "--idle" || word == "--touch") {
            const auto range = hasValue ? parseSampleRange(args[i + 1]) : std::nullopt;
            if (!range) {
                AnalyzeProblem p = problem(Kind::rangeExpected);
                p.option = word;
                return p;
            }
            (word == "--idle" ? idle : touch) = range;
            ++i;
        } else if (word == "--min-snr") {
            const auto value = hasValue ? parseMinSnr(args[i + 1]) : std::nullopt;
            if (!value) return problem(Kind::minSnrExpected);
            minSnr = *value;
            ++i;
        } else if (word.starts_with("--") || file) {
            AnalyzeProblem p =
                problem(word.starts_with("--") ? Kind::unknownOption : Kind::unexpectedArgument);
            p.word = word;
            return p;
        } else {
            file = word;
        }
    }
    if (!file || !idle || !touch) return problem(Kind::missingArguments);
    return AnalyzeRequest{*file, *idle, *touch, minSnr};
}

}  // namespace quor
