#pragma once
// The headless reading of a touch pass:
//
//   tune RECORDING [--idle A:B] [--min-snr X] [--output FILE]
//
// RECORDING is a key-value recording (key_value_recording.h). The presses are found in it
// (touch_pass.h) and the table of keys is printed, or written to FILE, as CSV. A..B is the idle
// span in seconds of the recording's time_s, inclusive; without it the rows before the first
// press are the idle span. What goes wrong is told as a TuneProblem, for the command line to
// word in its language; nothing is printed then.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/regular_file_reader.h"
#include "tuning/core/span_statistics.h"

namespace quor {

struct TuneRequest {
    std::string file;
    std::optional<std::pair<double, double>> idle;
    double minSnr = defaultMinSnr;
    std::string output;  // "": standard output
};

struct TuneProblem {
    enum class Kind {
        // The words do not make a request (the usage helps):
        idleExpected,        // --idle without a span A:B of seconds with A <= B after it
        minSnrExpected,      // --min-snr without a number of 0 or more after it
        outputExpected,      // --output without a file after it
        unknownOption,       // `word`
        unexpectedArgument,  // `word`, a second RECORDING
        missingRecording,    // no RECORDING
        // The request does not fit the file:
        unreadableFile,  // `readError`
        emptyFile,
        notARecording,
        noIdleSpan,  // no rows before the first press, or none in the given span
        noPress,
        outputIsInput,
        unwritableOutput,  // `reason`: the writer's
        standardOutputFailed,
    };
    Kind kind = Kind::missingRecording;
    std::string word;
    ReadError readError;
    std::string reason;

    // Whether the words themselves are wrong, rather than what they ask of the file.
    bool isUsage() const { return kind <= Kind::missingRecording; }
};

// "A:B" with A and B decimal numbers of seconds and A <= B; nothing for any other text.
std::optional<std::pair<double, double>> parseSecondsSpan(std::string_view text);

// `args` are the words after "tune".
std::variant<TuneRequest, TuneProblem> parseTuneArguments(const std::vector<std::string>& args);

struct TuneOutcome {
    std::optional<TuneProblem> problem;
    std::uint64_t skippedRows = 0;  // rows with a missing value or a malformed line
};

// Writes the CSV to `out` or to the request's output file (through the atomic writer), or
// nothing and returns the problem.
TuneOutcome runTune(const TuneRequest& request, std::ostream& out);

}  // namespace quor
