// The command line: every rule of the windowed run's options, --help, --version, the errors
// (one line on stderr naming what is wrong, exit 2) and the subcommand dispatch, in-process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "app/application.h"
#include "app/command_line.h"
#include "app/subcommands.h"

namespace quor {
namespace {

using Action = CommandLine::Action;

// Puts the program name in front as the first argument, so parseCommandLine sees a real argument
// list and judges only the given words.
CommandLine parse(std::initializer_list<const char*> words) {
    QStringList arguments{QStringLiteral("quor-touch-tool")};
    for (const char* word : words) arguments << QString::fromUtf8(word);
    return parseCommandLine(arguments);
}

// One accepted form and the options it must produce; an empty language or serial means the parsed
// option must be an empty string.
struct Accepted {
    std::initializer_list<const char*> words;
    bool virtualKit;
    int chipCode;
    double rate;
    const char* language;
    const char* serial;
};

// With no words the defaults are no virtual kit, chip code 1, 100 reports a second and no language
// or serial. The rows show that model names match in any case ("quork2a" gives 6), that "--opt
// value" and "--opt=value" are both taken in any order, that a bare --virtual-kit keeps chip 1,
// that a single dash "-rate" works like "--rate", and that 10000 is still an accepted rate.
TEST(CommandLine, AcceptsTheWindowedRunsForms) {
    const Accepted cases[] = {
        {{}, false, 1, 100.0, "", ""},
        {{"--virtual-kit"}, true, 1, 100.0, "", ""},
        {{"--virtual-kit", "QuorR5B"}, true, 4, 100.0, "", ""},
        {{"--virtual-kit", "quork2a"}, true, 6, 100.0, "", ""},
        {{"--virtual-kit=QuorK4A"}, true, 5, 100.0, "", ""},
        {{"--virtual-kit", "--rate", "1000"}, true, 1, 1000.0, "", ""},
        {{"--rate", "1000", "--virtual-kit", "QuorK3B"}, true, 2, 1000.0, "", ""},
        {{"--virtual-kit", "QuorR5A", "--rate=0.5"}, true, 3, 0.5, "", ""},
        {{"--rate", "10000"}, false, 1, 10000.0, "", ""},
        {{"--lang", "en"}, false, 1, 100.0, "en", ""},
        {{"--lang=zh", "--virtual-kit"}, true, 1, 100.0, "zh", ""},
        {{"--serial", "QK-0042"}, false, 1, 100.0, "", "QK-0042"},
        {{"-rate", "50"}, false, 1, 50.0, "", ""},
    };
    for (const Accepted& c : cases) {
        QStringList shown;
        for (const char* w : c.words) shown << QString::fromUtf8(w);
        SCOPED_TRACE(shown.join(' ').toStdString());
        const CommandLine line = parse(c.words);
        // An ASSERT here leaves the whole test, so later rows are not tried after one fails to
        // parse; line.text carries the parser's reason.
        ASSERT_EQ(line.action, Action::runWindows) << line.text.toStdString();
        EXPECT_EQ(line.options.virtualKit, c.virtualKit);
        EXPECT_EQ(line.options.chipCode, c.chipCode);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so a rate parsed from "0.5"
        // compares equal.
        EXPECT_DOUBLE_EQ(line.options.reportsPerSecond, c.rate);
        EXPECT_EQ(line.options.language, QString::fromUtf8(c.language));
        EXPECT_EQ(line.options.serial, QString::fromUtf8(c.serial));
    }
}

struct Rejected {
    std::initializer_list<const char*> words;
    // The word the error must contain: the bad value where there is one, otherwise the option's
    // name.
    const char* named;  // what the error line must name
};

// The rows give the limits: the rate must be a finite number above 0 and at most 10000 (10001
// fails), models need their full name ("K3A" fails), an empty model is shown as "",
// --virtual-board needs --virtual-kit and a non-empty path, --version takes no value, and stray
// words are refused.
TEST(CommandLine, RejectsWithOneLineNamingTheFault) {
    const Rejected cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"--virtual-kit", "--frobnicate"}, "--frobnicate"},
        {{"--rate", "abc"}, "abc"},
        {{"--rate", "0"}, "--rate"},
        {{"--rate", "-5"}, "-5"},
        {{"--rate", "10001"}, "10001"},
        {{"--rate", "nan"}, "nan"},
        {{"--rate", "inf"}, "inf"},
        {{"--rate", ""}, "--rate"},
        {{"--rate"}, "rate"},
        {{"--virtual-kit", "QuorX9"}, "QuorX9"},
        {{"--virtual-kit=K3A"}, "K3A"},
        {{"--virtual-kit="}, "\"\""},
        {{"--lang", "fr"}, "fr"},
        {{"--lang"}, "lang"},
        {{"--serial", ""}, "--serial"},
        {{"--virtual-kit", "QuorK3A", "extra"}, "extra"},
        {{"frobnicate"}, "frobnicate"},
        {{"--version=3"}, "version"},
        {{"--virtual-board", "panel.json"}, "--virtual-kit"},
        {{"--virtual-kit", "--virtual-board"}, "virtual-board"},
        {{"--virtual-kit", "--virtual-board="}, "--virtual-board"},
    };
    for (const Rejected& c : cases) {
        QStringList shown;
        for (const char* w : c.words) shown << QString::fromUtf8(w);
        SCOPED_TRACE(shown.join(' ').toStdString());
        const CommandLine line = parse(c.words);
        // Each refusal is one line, starts with the program name and names the row's word.
        ASSERT_EQ(line.action, Action::fail);
        EXPECT_FALSE(line.text.contains('\n'));
        EXPECT_TRUE(line.text.startsWith(QStringLiteral("quor-touch-tool: ")));
        EXPECT_TRUE(line.text.contains(QString::fromUtf8(c.named))) << line.text.toStdString();
    }
}

struct Outcome {
    QString out;
    QString err;
    int code;
};

// Runs the whole command line as the executable would, with stdout and stderr captured in strings;
// code is what runCommandLine returns.
Outcome run(std::initializer_list<const char*> words) {
    QStringList arguments{QStringLiteral("quor-touch-tool")};
    for (const char* word : words) arguments << QString::fromUtf8(word);
    Outcome result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.code = runCommandLine(arguments, out, err);
    return result;
}

// Both spellings print only the name and version on stdout and exit 0.
TEST(CommandLine, VersionNamesTheProgramAndItsVersion) {
    for (const char* word : {"--version", "-v"}) {
        const Outcome r = run({word});
        EXPECT_EQ(r.code, exitOk);
        EXPECT_EQ(r.out, QStringLiteral("quor-touch-tool 2.0\n"));
        EXPECT_TRUE(r.err.isEmpty());
    }
}

// Help must cover the windowed options, the generate subcommand with its --compilable option and a
// model name. It must also have no "<executable_name>" placeholder left in it.
TEST(CommandLine, HelpListsEveryOptionCommandAndModel) {
    for (const char* word : {"--help", "-h"}) {
        const Outcome r = run({word});
        EXPECT_EQ(r.code, exitOk);
        for (const char* text :
             {"--virtual-kit", "--virtual-board", "--rate", "--lang", "--serial", "--version",
              "generate", "--compilable", "QuorK2A", "quor-touch-tool"})
            EXPECT_TRUE(r.out.contains(QString::fromUtf8(text))) << text;
        EXPECT_FALSE(r.out.contains(QStringLiteral("<executable_name>")));
    }
}

// A usage error writes nothing to stdout and exactly one newline-ended line to stderr, with
// exitUsage.
TEST(CommandLine, ErrorsGoToStderrOnlyWithExitTwo) {
    const Outcome r = run({"--rate", "abc"});
    EXPECT_EQ(r.code, exitUsage);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err.count('\n'), 1);
    EXPECT_TRUE(r.err.endsWith('\n'));
}

TEST(CommandLine, AWindowedRunIsLeftToTheCaller) {
    // -1 tells the caller that nothing was run here and the windows are its job.
    EXPECT_EQ(run({"--virtual-kit", "QuorR5B", "--rate", "1000"}).code, -1);
}

// A board file is read before any window: one that cannot be used ends the run with one line
// naming the file and the reason.
TEST(CommandLine, VirtualBoardFileIsReadBeforeTheWindows) {
    // The process id in the folder name keeps test runs that happen at the same time out of each
    // other's files.
    const QString folder = QDir::temp().filePath(
        QStringLiteral("virtual_board_%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(QDir().mkpath(folder));
    // EXPECT, not ASSERT, because gtest's ASSERT only works in functions returning void and this
    // lambda returns the path.
    const auto write = [&](const char* name, const char* text) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path.toStdString();
    };
    const std::string good = write("good.json", R"({"keys": {"K01": {"idle": 3}}})");
    // The closing brace at column 11 follows an open bracket, so the JSON parser reports a syntax
    // error there.
    const std::string bad = write("bad.json", "{\"keys\": [}");
    // K19 is refused as a key the board does not have.
    const std::string wrong = write("wrong.json", R"({"keys": {"K19": {}}})");
    const std::string missing = folder.toStdString() + "/none.json";

    // Parsing alone only records the path; reading the file is runCommandLine's job, checked next.
    const CommandLine line = parse({"--virtual-kit", "QuorK3B", "--virtual-board", good.c_str()});
    ASSERT_EQ(line.action, Action::runWindows) << line.text.toStdString();
    EXPECT_EQ(line.options.boardPath, QString::fromStdString(good));

    // A usable board file lets the run go on to the windows (-1) with nothing on stderr.
    const Outcome accepted = run({"--virtual-kit", "--virtual-board", good.c_str()});
    EXPECT_EQ(accepted.code, -1);
    EXPECT_TRUE(accepted.err.isEmpty()) << accepted.err.toStdString();

    struct Refused {
        // The references point at the strings declared above, which outlive the loop.
        const std::string& path;
        const char* reason;
    };
    for (const Refused& c : {Refused{missing, "No such file or directory"},
                             Refused{bad, "not JSON: syntax error at line 1, column 11"},
                             Refused{wrong, "keys.K19: no such key"}}) {
        SCOPED_TRACE(c.path);
        const Outcome r = run({"--virtual-kit", "--virtual-board", c.path.c_str()});
        EXPECT_EQ(r.code, exitUsage);
        EXPECT_TRUE(r.out.isEmpty());
        // The whole stderr text is fixed: program name, the file's path, then the reason, on one
        // line.
        EXPECT_EQ(r.err, QStringLiteral("quor-touch-tool: %1: %2\n")
                             .arg(QString::fromStdString(c.path), QLatin1String(c.reason)));
    }
    // Skipped if an ASSERT above failed, so the folder can stay behind after a failure.
    QDir(folder).removeRecursively();
}

TEST(CommandLine, SubcommandTakesTheRestOfTheLine) {
    // Everything after the subcommand's name is passed on unjudged, including --bogus.
    const CommandLine line = parse({"generate", "--model", "QuorK3A", "--bogus"});
    ASSERT_EQ(line.action, Action::runSubcommand);
    EXPECT_EQ(line.subcommand, QStringLiteral("generate"));
    EXPECT_EQ(line.subcommandArguments, (QStringList{"--model", "QuorK3A", "--bogus"}));
    // The subcommand judges its own options.
    const Outcome r = run({"generate", "--model", "QuorK3A", "--bogus"});
    // The subcommand, not the top-level parser, refuses --bogus.
    EXPECT_EQ(r.code, exitUsage);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--bogus")));
}

// Every subcommand answers --help (and -h) with its own usage, options and the common ones,
// wherever the word stands among its other words.
TEST(CommandLine, EverySubcommandHasItsOwnHelp) {
    // At least three subcommands must be registered for the loop to mean anything.
    ASSERT_GE(subcommands().size(), 3u);
    for (const Subcommand& command : subcommands()) {
        const QString name = QString::fromLatin1(command.name);
        for (const QStringList& words :
             {QStringList{name, QStringLiteral("--help")}, QStringList{name, QStringLiteral("-h")},
              QStringList{name, QStringLiteral("--bogus"), QStringLiteral("--help")}}) {
            SCOPED_TRACE(words.join(' ').toStdString());
            QStringList arguments{QStringLiteral("quor-touch-tool")};
            arguments += words;
            QString out;
            QString err;
            QTextStream outStream(&out);
            QTextStream errStream(&err);
            EXPECT_EQ(runCommandLine(arguments, outStream, errStream), exitOk);
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("quor-touch-tool ") + name));
            // Each option the subcommand declares must appear in its help.
            for (const SubcommandOption& option : command.options)
                EXPECT_TRUE(out.contains(QString::fromLatin1(option.name))) << option.name;
            for (const char* common : {"--lang", "--help"})
                EXPECT_TRUE(out.contains(QString::fromLatin1(common))) << common;
        }
    }
    EXPECT_TRUE(run({"generate", "--help"}).out.contains(QStringLiteral("QuorK2A")))
        << "generate's help lists the models";
}

// --lang belongs to every subcommand: taken out before the subcommand judges its words, and
// checked like any other value.
TEST(CommandLine, EverySubcommandTakesTheLanguageOption) {
    struct Case {
        std::initializer_list<const char*> words;
        int code;
        const char* named;     // what the error line must name
        const char* notNamed;  // what it must not blame
    };
    // Each row's first error shows --lang was taken out, so the subcommand blames what is really
    // missing (--output, --idle, export-csv's own need). A bad language ("fr") is named, and a
    // trailing --lang with no value is blamed rather than the "x.c" before it.
    const Case cases[] = {
        {{"generate", "--lang", "en", "--model", "QuorK3A"}, exitUsage, "--output", "--lang"},
        {{"generate", "--model", "QuorK3A", "--lang=zh"}, exitUsage, "--output", "--lang"},
        {{"generate", "--lang", "fr", "--model", "QuorK3A"}, exitUsage, "fr", "--output"},
        {{"generate", "--model", "QuorK3A", "--output", "x.c", "--lang"},
         exitUsage,
         "--lang",
         "x.c"},
        {{"export-csv", "--lang", "en"}, exitUsage, "export-csv", "--lang"},
        {{"analyze", "--lang", "zh"}, exitUsage, "--idle", "--lang"},
    };
    for (const Case& c : cases) {
        QStringList shown;
        for (const char* w : c.words) shown << QString::fromUtf8(w);
        SCOPED_TRACE(shown.join(' ').toStdString());
        const Outcome r = run(c.words);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.named))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QString::fromUtf8(c.notNamed))) << r.err.toStdString();
    }
}

// A name that is no model is answered with the models there are.
TEST(CommandLine, UnknownModelMessageListsTheModels) {
    // Both the windowed line and generate answer an unknown model with every known model name in a
    // single line.
    for (const Outcome& r : {run({"--virtual-kit", "QuorX9"}),
                             run({"generate", "--model", "QuorX9", "--output", "x.c"})}) {
        EXPECT_EQ(r.code, exitUsage);
        EXPECT_EQ(r.err.count('\n'), 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("QuorX9")));
        for (const QString& model : chipModelNames())
            EXPECT_TRUE(r.err.contains(model))
                << model.toStdString() << " in " << r.err.toStdString();
    }
}

// The manual page gives each option of the windowed run, and each subcommand, a paragraph of
// its own, and names every option of every subcommand.
TEST(CommandLine, ManualPageDescribesEveryOptionAndSubcommand) {
    // QUOR_MAN_PAGE is the page's path, given as a macro.
    QFile file(QStringLiteral(QUOR_MAN_PAGE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString page = QString::fromUtf8(file.readAll());
    // Removing troff font changes and turning \- into - leaves option names as plain text that can
    // be searched.
    for (const char* font : {"\\fB", "\\fR", "\\fI", "\\fP"}) page.remove(QLatin1String(font));
    page.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const QStringList lines = page.split(QLatin1Char('\n'));
    QStringList tags;  // the line after each .TP: what the paragraph describes
    // A .TP paragraph's tag is the next line.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].trimmed() == QLatin1String(".TP")) tags << lines[i + 1];
    // A tag counts if it starts with the name or lists it after a comma, so "-h, --help" counts
    // for --help.
    auto tagged = [&](const QString& start) {
        for (const QString& tag : tags)
            if (tag.startsWith(start) || tag.contains(QStringLiteral(", ") + start)) return true;
        return false;
    };
    for (const char* option : {"--virtual-kit", "--virtual-board", "--rate", "--lang", "--serial",
                               "--help", "--version"})
        EXPECT_TRUE(tagged(QString::fromLatin1(option))) << option;
    for (const Subcommand& command : subcommands()) {
        EXPECT_TRUE(tagged(QString::fromLatin1(command.name))) << command.name;
        for (const SubcommandOption& option : command.options)
            EXPECT_TRUE(page.contains(QString::fromLatin1(option.name)))
                << command.name << " " << option.name;
    }
    // Every model name appears somewhere in the page.
    for (const QString& model : chipModelNames()) EXPECT_TRUE(page.contains(model));
}

TEST(CommandLine, ModelNamesFollowTheSelector) {
    const QStringList names = chipModelNames();
    ASSERT_EQ(names.size(), 7);
    // Seven names map onto six codes: the last two names share code 6.
    const int codes[] = {1, 2, 3, 4, 5, 6, 6};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(chipCodeForModel(names[i]), codes[i]) << names[i].toStdString();
        // Upper-case names give the same code, so lookup ignores case.
        EXPECT_EQ(chipCodeForModel(names[i].toUpper()), codes[i]);
    }
    // A partial name or an empty one is no model and gives 0.
    EXPECT_EQ(chipCodeForModel(QStringLiteral("K3A")), 0);
    EXPECT_EQ(chipCodeForModel(QString()), 0);
}

}  // namespace
}  // namespace quor
