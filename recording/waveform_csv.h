#pragma once
// The headless CSV export of a waveform data file: one row per line the import accepts, samples
// numbered from 1 in file order, values as the import reads them (a value of 0xF000 or more
// shows the last accepted value of its channel in this file, 0 before any).
#include <cstdint>
#include <ostream>
#include <string>

#include "base/regular_file_reader.h"

namespace quor {

// The CSV header line, without line end.
inline constexpr const char* waveformCsvHeader =
    "sample,K00,K01,K02,K03,K04,K05,K06,K07,K10,K11,K12,K13,K14,K15,K16,K17";

// How an export ended, for the command line to word in its language.
struct ExportCsvResult {
    enum class Outcome {
        done,
        unreadableInput,   // `readError`
        outputIsInput,     // the output path names the input file
        unwritableOutput,  // `reason`: the writer's
        standardOutputFailed,
    };
    Outcome outcome = Outcome::done;
    ReadError readError;
    std::string reason;
    std::uint64_t skippedLines = 0;  // lines outside the waveform data format, when done

    bool ok() const { return outcome == Outcome::done; }
};

// Writes the CSV of `inPath` to `outPath` ("-": to `out`). A file is written as every save is
// (base/atomic_file): it takes its target's place only when complete, and a read-only target is
// refused; so is the input file itself under any name. The input cannot be read when it is a
// device, a FIFO or a folder; `out` going bad, once flushed, is a failed standard output.
ExportCsvResult exportCsv(const std::string& inPath, const std::string& outPath, std::ostream& out);

}  // namespace quor
