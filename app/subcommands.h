#pragma once
// The subcommands: work the program does without windows, named by the first word of the
// command line. Adding one is a row in the table (subcommands.cpp) and a function.
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <span>

namespace quor {

struct SubcommandStreams {
    QTextStream& out;
    QTextStream& err;
};

// Runs with the words after the subcommand's name and returns the exit code (exitOk,
// exitFailure, exitUsage of command_line.h). Errors go to err as one line each.
using SubcommandFunction = int (*)(const QStringList& arguments, SubcommandStreams& io);

struct Subcommand {
    const char* name;     // "generate"
    const char* usage;    // the arguments, shown after the name in --help
    const char* summary;  // Chinese source text, translated in context "CommandLine"
    SubcommandFunction run;
};

std::span<const Subcommand> subcommands();
const Subcommand* findSubcommand(const QString& name);

}  // namespace quor
