#pragma once
// The program's command line: the options of a windowed run, --help, --version and the
// subcommands. It is parsed before any QApplication exists, so nothing here needs a display,
// and a bad command line ends the process before any window appears.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace quor {

// Process exit codes of the command line.
inline constexpr int exitOk = 0;
inline constexpr int exitFailure = 1;  // a subcommand could not do its work (file unreadable...)
inline constexpr int exitUsage = 2;    // unknown option, bad value, unknown model or command

inline constexpr double maxReportsPerSecond = 10000.0;

struct RunOptions {
    bool virtualKit = false;
    std::uint8_t chipCode = 1;  // of the virtual kit's chip
    double reportsPerSecond = 100.0;
    QString language;   // "en" or "zh"; empty when not given
    QString serial;     // choose the kit with this serial number; empty: any kit
    QString boardPath;  // the virtual kit's board file; empty: the default panel
};

struct CommandLine {
    enum class Action { runWindows, print, runSubcommand, fail };
    Action action = Action::runWindows;
    RunOptions options;
    // print: the help or version text (stdout, exit 0); fail: the one-line error (stderr, exit 2).
    QString text;
    QString subcommand;
    QStringList subcommandArguments;  // the words after the subcommand's name
};

// arguments[0] is the program itself, as in QCoreApplication::arguments().
CommandLine parseCommandLine(const QStringList& arguments);

// "QuorK3A".."QuorK2A", any letter case, to the chip code (QuorK2A shares 6 with QuorK4B);
// 0 for a name that is no model.
std::uint8_t chipCodeForModel(const QString& model);

// QCommandLineParser knows no option with an optional value: takes the model after
// --virtual-kit out of arguments (the next word is the model unless it looks like an option) and
// leaves the bare option in its place. given tells whether --virtual-kit was there at all.
QStringList takeVirtualKitModel(const QStringList& arguments, bool& given,
                                std::optional<QString>& model);

// A report rate as --rate takes it: above 0, at most maxReportsPerSecond.
bool parseRate(const QString& text, double& rate);

// The seven model names, selector order.
QStringList chipModelNames();

// The message for a name that is no model: the name, then the models there are.
QString unknownModelMessage(const QString& model);

// "quor-touch-tool: " + message: how every error line of the command line starts.
QString commandLineError(const QString& message);

}  // namespace quor
