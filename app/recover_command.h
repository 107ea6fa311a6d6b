#pragma once
// `recover JOURNAL --output FILE`: the waveform data file (and its set-up sidecar) of a recording
// journal, without a display, exactly as the waveform window's save would have written it. The
// journal is only read.
#include <QStringList>

#include "app/subcommands.h"

namespace quor {

int runRecoverCommand(const QStringList& arguments, SubcommandStreams& io);

}  // namespace quor
