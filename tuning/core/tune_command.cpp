/*
 * Turns the words after "tune" into a request and runs it. parseTuneArguments judges the words
 * alone. runTune then refuses an output that names the recording, reads the recording, analyzes it
 * as a touch pass and emits the CSV. Every failure comes back as a TuneProblem with nothing
 * written. A successful run reports how many recording rows the reader skipped.
 */
#include "tuning/core/tune_command.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <ostream>

#include "base/atomic_file.h"
#include "base/os_file.h"
#include "tuning/core/analyze_command.h"
#include "tuning/core/touch_pass.h"

namespace quor {
namespace {

// The whole text must be one finite number: from_chars skips no spaces and takes no leading '+',
// "2s" leaves text over, and "inf" or "nan" fail isfinite.
std::optional<double> parseSeconds(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// One file under two names: a link, another spelling of the path, or a hard link.
// (The system's file identity: device and inode, or on Windows volume and file index.)
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    // When equivalent cannot compare the paths it sets the error code, and that counts as
    // different files, so an output that does not exist yet passes.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// `word` names the argument for unknownOption and unexpectedArgument; other kinds leave it empty.
TuneProblem problem(TuneProblem::Kind kind, std::string word = {}) {
    TuneProblem p;
    p.kind = kind;
    p.word = std::move(word);
    return p;
}

// A failed outcome reports no skipped rows.
TuneOutcome failed(TuneProblem::Kind kind) {
    return {problem(kind), 0};
}

}  // namespace

// Splits at the first colon, so "1:2:3" fails on "2:3"; "1.5:4" gives {1.5, 4}, "4:1.5" nothing,
// and "2:2" is allowed.
std::optional<std::pair<double, double>> parseSecondsSpan(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto first = parseSeconds(text.substr(0, colon));
    const auto last = parseSeconds(text.substr(colon + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return std::pair{*first, *last};
}

std::variant<TuneRequest, TuneProblem> parseTuneArguments(const std::vector<std::string>& args) {
    using Kind = TuneProblem::Kind;
    TuneRequest request;
    bool haveFile = false;
    // An option takes the next word as its value whatever it is, so "--output --idle" names a file
    // "--idle"; a repeated option keeps its last value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const std::string* value = i + 1 < args.size() ? &args[i + 1] : nullptr;
        if (word == "--idle") {
            request.idle = value ? parseSecondsSpan(*value) : std::nullopt;
            if (!request.idle) return problem(Kind::idleExpected);
            ++i;
        } else if (word == "--min-snr") {
            const auto minSnr = value ? parseMinSnr(*value) : std::nullopt;
            if (!minSnr) return problem(Kind::minSnrExpected);
            request.minSnr = *minSnr;
            ++i;
        } else if (word == "--output") {
            if (!value || value->empty()) return problem(Kind::outputExpected);
            request.output = *value;
            ++i;
        } else if (word.starts_with("--") || haveFile) {
            return problem(word.starts_with("--") ? Kind::unknownOption : Kind::unexpectedArgument,
                           word);
        } else {
            request.file = word;
            haveFile = true;
        }
    }
    if (!haveFile) return problem(Kind::missingRecording);
    return request;
}

TuneOutcome runTune(const TuneRequest& request, std::ostream& out) {
    using Kind = TuneProblem::Kind;
    using ReadProblem = RecordingReadResult::Problem;
    // Replacing the recording would lose it before a row of it is read.
    if (!request.output.empty() &&
        sameFile(os::pathFromUtf8(request.file), os::pathFromUtf8(request.output)))
        return failed(Kind::outputIsInput);

    // The recording is read whole before any analysis; an unreadable file carries the reader's
    // error into the problem.
    const TouchPassRecording recording = readTouchPassRecording(os::pathFromUtf8(request.file));
    switch (recording.read.problem) {
        case ReadProblem::unreadable: {
            TuneOutcome outcome = failed(Kind::unreadableFile);
            outcome.problem->readError = recording.read.readError;
            return outcome;
        }
        case ReadProblem::empty:
            return failed(Kind::emptyFile);
        case ReadProblem::notARecording:
            return failed(Kind::notARecording);
        case ReadProblem::none:
            break;
    }

    // The key set keeps its default, all sixteen bits.
    TouchPassOptions options;
    options.idle = request.idle;
    options.minSnr = request.minSnr;
    const TouchPassResult result = analyzeTouchPass(recording.rows, options);
    switch (result.problem) {
        case TouchPassResult::Problem::noIdleSpan:
            return failed(Kind::noIdleSpan);
        case TouchPassResult::Problem::noPress:
            return failed(Kind::noPress);
        case TouchPassResult::Problem::none:
            break;
    }

    const std::string csv = touchPassCsv(result);
    // The writer's reason is passed on when the file cannot be written, and `out` is left
    // untouched; standard output fails if the write or the flush leaves the stream bad.
    if (!request.output.empty()) {
        std::string reason;
        if (!writeFileAtomically(os::pathFromUtf8(request.output), csv, reason)) {
            TuneOutcome outcome = failed(Kind::unwritableOutput);
            outcome.problem->reason = reason;
            return outcome;
        }
    } else if (!out.write(csv.data(), static_cast<std::streamsize>(csv.size())) || !out.flush()) {
        return failed(Kind::standardOutputFailed);
    }
    // Success carries the reader's count of skipped rows for the command line to report.
    return {std::nullopt, recording.read.skippedRows};
}

}  // namespace quor
