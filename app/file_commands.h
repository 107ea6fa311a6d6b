#pragma once
// The subcommands that work on waveform data files: export-csv and analyze.
#include <QStringList>

#include "app/subcommands.h"

namespace quor {

// export-csv IN OUT (OUT "-": standard output).
int runExportCsvSubcommand(const QStringList& arguments, SubcommandStreams& io);
// analyze FILE --idle A:B --touch C:D [--min-snr X]
int runAnalyzeSubcommand(const QStringList& arguments, SubcommandStreams& io);

}  // namespace quor
