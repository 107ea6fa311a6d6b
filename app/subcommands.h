#pragma once
// The subcommands: work the program does without windows, named by the first word of the
// command line. Adding one is a row in the table (subcommands.cpp) and a function. Every
// subcommand also takes --help (its own help) and --lang (the language of its messages, for this
// run only); runSubcommand handles both before the subcommand sees its words.
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <span>
#include <string>

namespace quor {

// A text of the command line (Chinese source, context "CommandLine") in the run's language.
QString commandLineText(const char* text);
// A reason or path as the system spells it: the locale's 8-bit form, UTF-8 on Windows.
QString systemText(const std::string& text);

struct SubcommandStreams {
    QTextStream& out;
    QTextStream& err;
};

// Runs with the words after the subcommand's name and returns the exit code (exitOk,
// exitFailure, exitUsage of command_line.h). Errors go to err as one line each.
using SubcommandFunction = int (*)(const QStringList& arguments, SubcommandStreams& io);

// One line of a subcommand's help: an option or argument and what it does.
struct SubcommandOption {
    const char* name;         // "--output FILE"
    const char* description;  // Chinese source text, translated in context "CommandLine"
};

struct Subcommand {
    const char* name;     // "generate"
    const char* usage;    // the arguments, shown after the name in --help
    const char* summary;  // Chinese source text, translated in context "CommandLine"
    std::span<const SubcommandOption> options;
    bool needsWindows;  // it drives the windows headless, so it needs a QApplication
    SubcommandFunction run;
};

std::span<const Subcommand> subcommands();
const Subcommand* findSubcommand(const QString& name);

// The subcommand's help: usage line, summary and its options with --lang and --help.
QString subcommandHelp(const Subcommand& command);

// What follows a bad command line of the subcommand: the usage line and its own options.
QString subcommandUsage(const Subcommand& command);

// Takes --help and --lang out of arguments, then runs the subcommand (or prints its help).
int runSubcommand(const Subcommand& command, const QStringList& arguments, SubcommandStreams& io);

}  // namespace quor
