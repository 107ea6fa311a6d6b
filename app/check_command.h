#pragma once
// quor-touch-tool check --project FILE (--limits FILE | --learn FILE) [--seconds N]
//     [--tolerance PCT] [--csv FILE] [--junit FILE] [--serial SN] [--virtual-kit [MODEL]]
//     [--rate N]
//
// A built board on the kit, headless: the program starts on the kit with no window shown, the
// project is imported through the main window's own import (the same frames, in the same order),
// the chip's configuration is read back as the model selector does, and after a short settling
// the key values are recorded for N seconds with nobody touching; then the pads' capacitance is
// measured through the main window's tuning button. Each enabled key is compared with the limits
// (idle mean, noise peak to peak, touch bit never set, pad capacitance), or limits are learnt
// from the board.
//
// Exit codes: 0 every check passed (or the limits were written), 1 a check failed or the board
// could not be measured (chip of another model, limits of another model, kit gone, a report that
// cannot be written), 2 a bad command line, limits file or project file, 3 no kit.
#include <QString>
#include <chrono>
#include <functional>

#include "app/command_line.h"
#include "app/headless_session.h"
#include "app/subcommands.h"

namespace quor {

class Application;

inline constexpr int exitNoKit = 3;

struct CheckRequest {
    QString project;
    QString limits;  // check against this limits file...
    QString learn;   // ...or write one learnt from the board
    double seconds = 3.0;
    double tolerancePercent = 15.0;
    QString csv;
    QString junit;
    RunOptions kit;  // --virtual-kit, --rate, --serial
};

// Exit code 0 and the request, or the exit code of a bad command line (after its error line).
int parseCheckRequest(const QStringList& arguments, CheckRequest& request, SubcommandStreams& io);

// The command: the kit the request names (the real one, or the virtual kit with nobody at its
// panel), then runBoardCheck.
int runCheckCommand(const QStringList& arguments, SubcommandStreams& io);

// The kit a check runs on, as a test or the command gives it.
struct CheckKit {
    HeadlessKit kit;
    // Run whenever the check waits for the kit: a test steps its manual kit here and lets the
    // reports through. Without it the check waits on the event loop for the kit's own reports.
    std::function<void(Application&)> waiting;
};

// Time the chip is given after its configuration, counted on the reports' arrival times, before
// the recording starts.
inline constexpr double settleSeconds = 0.3;
// Real time the check waits for an answer or a report before it gives up on the kit.
inline constexpr std::chrono::milliseconds kitPatience{2000};

// Runs the check (needs a QApplication, see HeadlessGuiApplication); the request's kit options
// are not looked at.
int runBoardCheck(const CheckRequest& request, const CheckKit& kit, SubcommandStreams& io);

}  // namespace quor
