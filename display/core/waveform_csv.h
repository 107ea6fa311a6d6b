#pragma once
// The headless CSV export of a waveform data file: one row per line the import accepts, samples
// numbered from 1 in file order, values as the import reads them (a value of 0xF000 or more
// shows the last accepted value of its channel in this file, 0 before any).
#include <ostream>
#include <string>

namespace quor {

// The CSV header line, without line end.
inline constexpr const char* waveformCsvHeader =
    "sample,K00,K01,K02,K03,K04,K05,K06,K07,K10,K11,K12,K13,K14,K15,K16,K17";

// Writes the CSV of `inPath` to `outPath` ("-": to `out`). A file is written as every save is
// (base/atomic_file): it takes its target's place only when complete, and a read-only target is
// refused; so is the input file itself under any name. The count of skipped lines goes to `err`.
// Returns the exit status: 0 on success, 1 with a one-line message on `err` when the input cannot
// be read (a device, a FIFO or a folder included) or the output cannot be written (`out` going
// bad, once flushed, included).
int runExportCsv(const std::string& inPath, const std::string& outPath, std::ostream& out,
                 std::ostream& err);

}  // namespace quor
