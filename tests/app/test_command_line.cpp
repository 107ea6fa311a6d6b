// The command line: every rule of the windowed run's options, --help, --version, the errors
// (one line on stderr naming what is wrong, exit 2) and the subcommand dispatch, in-process.
#include <gtest/gtest.h>

#include <QTextStream>

#include "app/application.h"
#include "app/command_line.h"

namespace quor {
namespace {

using Action = CommandLine::Action;

CommandLine parse(std::initializer_list<const char*> words) {
    QStringList arguments{QStringLiteral("quor-touch-tool")};
    for (const char* word : words) arguments << QString::fromUtf8(word);
    return parseCommandLine(arguments);
}

struct Accepted {
    std::initializer_list<const char*> words;
    bool virtualKit;
    int chipCode;
    double rate;
    const char* language;
    const char* serial;
};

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
        ASSERT_EQ(line.action, Action::runWindows) << line.text.toStdString();
        EXPECT_EQ(line.options.virtualKit, c.virtualKit);
        EXPECT_EQ(line.options.chipCode, c.chipCode);
        EXPECT_DOUBLE_EQ(line.options.reportsPerSecond, c.rate);
        EXPECT_EQ(line.options.language, QString::fromUtf8(c.language));
        EXPECT_EQ(line.options.serial, QString::fromUtf8(c.serial));
    }
}

struct Rejected {
    std::initializer_list<const char*> words;
    const char* named;  // what the error line must name
};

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
    };
    for (const Rejected& c : cases) {
        QStringList shown;
        for (const char* w : c.words) shown << QString::fromUtf8(w);
        SCOPED_TRACE(shown.join(' ').toStdString());
        const CommandLine line = parse(c.words);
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

Outcome run(std::initializer_list<const char*> words) {
    QStringList arguments{QStringLiteral("quor-touch-tool")};
    for (const char* word : words) arguments << QString::fromUtf8(word);
    Outcome result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.code = runCommandLine(arguments, out, err);
    return result;
}

TEST(CommandLine, VersionNamesTheProgramAndItsVersion) {
    for (const char* word : {"--version", "-v"}) {
        const Outcome r = run({word});
        EXPECT_EQ(r.code, exitOk);
        EXPECT_EQ(r.out, QStringLiteral("quor-touch-tool 2.0\n"));
        EXPECT_TRUE(r.err.isEmpty());
    }
}

TEST(CommandLine, HelpListsEveryOptionCommandAndModel) {
    for (const char* word : {"--help", "-h"}) {
        const Outcome r = run({word});
        EXPECT_EQ(r.code, exitOk);
        for (const char* text : {"--virtual-kit", "--rate", "--lang", "--serial", "--version",
                                 "generate", "--compilable", "QuorK2A", "quor-touch-tool"})
            EXPECT_TRUE(r.out.contains(QString::fromUtf8(text))) << text;
        EXPECT_FALSE(r.out.contains(QStringLiteral("<executable_name>")));
    }
}

TEST(CommandLine, ErrorsGoToStderrOnlyWithExitTwo) {
    const Outcome r = run({"--rate", "abc"});
    EXPECT_EQ(r.code, exitUsage);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err.count('\n'), 1);
    EXPECT_TRUE(r.err.endsWith('\n'));
}

TEST(CommandLine, AWindowedRunIsLeftToTheCaller) {
    EXPECT_EQ(run({"--virtual-kit", "QuorR5B", "--rate", "1000"}).code, -1);
}

TEST(CommandLine, SubcommandTakesTheRestOfTheLine) {
    const CommandLine line = parse({"generate", "--model", "QuorK3A", "--bogus"});
    ASSERT_EQ(line.action, Action::runSubcommand);
    EXPECT_EQ(line.subcommand, QStringLiteral("generate"));
    EXPECT_EQ(line.subcommandArguments, (QStringList{"--model", "QuorK3A", "--bogus"}));
    // The subcommand judges its own options.
    const Outcome r = run({"generate", "--model", "QuorK3A", "--bogus"});
    EXPECT_EQ(r.code, exitUsage);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--bogus")));
}

TEST(CommandLine, ModelNamesFollowTheSelector) {
    const QStringList names = chipModelNames();
    ASSERT_EQ(names.size(), 7);
    const int codes[] = {1, 2, 3, 4, 5, 6, 6};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(chipCodeForModel(names[i]), codes[i]) << names[i].toStdString();
        EXPECT_EQ(chipCodeForModel(names[i].toUpper()), codes[i]);
    }
    EXPECT_EQ(chipCodeForModel(QStringLiteral("K3A")), 0);
    EXPECT_EQ(chipCodeForModel(QString()), 0);
}

}  // namespace
}  // namespace quor
