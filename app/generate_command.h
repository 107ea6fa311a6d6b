#pragma once
// quor-touch-tool generate [--model MODEL] [--project FILE] --output FILE [--compilable]
#include "app/subcommands.h"

namespace quor {

// Starts the program headless without a kit, brings it into the asked state through the
// windows' own controls, as a user would: MODEL chosen in the model selector, then FILE imported
// through the import's open dialog (with FILE alone, into the model the program starts with),
// and presses the generator's button with OUTPUT chosen in the save dialog, as the plain or the
// compilable file type. The import reads and judges FILE, nothing else does. Exit 2 for a bad
// command line or an unknown model, 1 when the project file cannot be read or holds no valid
// configuration, or the output cannot be written (an existing output then keeps its content).
int runGenerateCommand(const QStringList& arguments, SubcommandStreams& io);

}  // namespace quor
