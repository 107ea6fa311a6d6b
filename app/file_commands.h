#pragma once
// The subcommands that work on recorded files: export-csv and analyze on waveform data files,
// tune on key-value recordings.
#include <QStringList>

#include "app/subcommands.h"

namespace quor {

// export-csv IN OUT (OUT "-": standard output).
int runExportCsvSubcommand(const QStringList& arguments, SubcommandStreams& io);
// analyze FILE --idle A:B --touch C:D [--min-snr X]
int runAnalyzeSubcommand(const QStringList& arguments, SubcommandStreams& io);
// tune RECORDING [--idle A:B] [--min-snr X] [--output FILE]
int runTuneSubcommand(const QStringList& arguments, SubcommandStreams& io);

}  // namespace quor
