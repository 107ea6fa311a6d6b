// export-csv, analyze and tune run as the command line runs them: the rows reach standard output, a
// standard output that takes nothing (a full disk) ends with exit 1 and one line on stderr, not a
// silent 0, and every message comes in the language the run chose.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/language.h"
#include "recording/waveform_csv.h"
#include "tests/support/temp_dir.h"
#include "tuning/core/key_value_recording.h"
#include "ui/local_path.h"

namespace quor {
namespace {

struct CommandRun {
    int code = -1;
    QString err;
};

#ifndef _WIN32  // no full device on Windows
// Opens the given path as a C stream and hands it to runCommandLine as standard output, with "-"
// as the output argument, so the test decides where "standard output" writes.
CommandRun exportCsvTo(const char* outputDevice, const std::string& in) {
    // code stays -1 when the stream cannot be opened, which fails both the exitFailure and the
    // exitOk checks instead of passing by accident.
    CommandRun run;
    std::FILE* stream = std::fopen(outputDevice, "w");
    if (stream == nullptr) return run;
    {
        // Both streams live in this block so their destructors flush what they still hold before
        // fclose; closing the stream first would leave the last flush writing into a closed FILE.
        QTextStream out(stream);
        QTextStream err(&run.err);
        run.code = runCommandLine({QStringLiteral("quor-touch-tool"), QStringLiteral("export-csv"),
                                   QString::fromStdString(in), QStringLiteral("-")},
                                  out, err);
    }
    std::fclose(stream);
    return run;
}

// Runs only where /dev/full can be opened, since it is the device whose every write fails with the
// disk full.
TEST(ExportCsvCommand, StandardOutputThatTakesNothingFailsWithOneLine) {
    if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    // The same line that the language fixture below writes six times and that analyze counts as
    // six samples, so each line here is one sample row export-csv converts.
    const std::string dataLine = "003B0000570000" + std::string(64, '1') + std::string(52, '0');
    // Output within the buffers, found only by the last flush, and output far beyond them.
    for (const int lines : {1, 20'000}) {
        SCOPED_TRACE(lines);
        const std::string in = (dir.path() / "in.txt").string();
        // Opened with trunc so the second pass replaces the first pass's single line instead of
        // appending to it, and in binary so the "\r\n" ends reach the file unchanged on every
        // platform.
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < lines; ++i) file << dataLine << "\r\n";
        file.close();

        // Standard output is the device that takes nothing; stderr is a string, so the message
        // itself is never lost.
        const CommandRun full = exportCsvTo("/dev/full", in);
        EXPECT_EQ(full.code, exitFailure);
        EXPECT_TRUE(full.err.contains(QStringLiteral("标准输出"))) << full.err.toStdString();
        // One newline means one line: no usage text follows the message and it is not repeated.
        EXPECT_EQ(full.err.count(QLatin1Char('\n')), 1) << full.err.toStdString();

        // The same input written to a real file must succeed with an empty stderr, so the failure
        // above comes from the device and not from the input.
        const std::string csv = (dir.path() / "out.csv").string();
        const CommandRun written = exportCsvTo(csv.c_str(), in);
        EXPECT_EQ(written.code, exitOk) << written.err.toStdString();
        EXPECT_EQ(written.err, QString());
        std::ifstream back(csv, std::ios::binary);
        std::string header;
        std::getline(back, header);
        EXPECT_EQ(header, waveformCsvHeader);
    }
}
#endif

// The language is chosen as the program chooses it for a subcommand (its --lang for this run, else
// the kept one, else the system's), with settings in a scratch folder, nothing kept and a C
// locale: Chinese unless --lang en is given.
class FileCommandLanguage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(settingsHome_.isValid());
        // Both the native and the INI user-scope settings point at the scratch folder, so a
        // language kept in the user's real settings cannot decide which language a run without
        // --lang gets, and nothing the runs keep reaches them.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsHome_.path());
        // Each locale variable that is set is saved before all three are unset, so LANG=C below is
        // the only locale hint; a leftover LC_ALL or LC_MESSAGES would otherwise take precedence
        // over LANG.
        for (const char* variable : localeVariables) {
            if (qEnvironmentVariableIsSet(variable))
                savedLocale_.emplace_back(variable, qgetenv(variable));
            qunsetenv(variable);
        }
        qputenv("LANG", "C");
        // The recording holds one project line and six data lines: analyze sees 6 samples, which
        // makes 5:7 reach outside the file, and export-csv reports exactly 1 skipped line.
        const std::string line = "003B0000570000" + std::string(64, '1') + std::string(52, '0');
        std::ofstream out(localPath(recording()), std::ios::binary);
        out << "//a project line the import skips\r\n";
        for (int i = 0; i < 6; ++i) out << line << "\r\n";
    }
    void TearDown() override {
        // Reinstalls Chinese for this run only, so the next test starts from the language a run
        // without --lang gets here.
        installLanguage(*QCoreApplication::instance(), QString::fromLatin1(chineseLanguage),
                        LanguageRequest::thisRunOnly);
        // All three variables are unset before the saved ones are put back, so a variable that was
        // unset before the test stays unset after it.
        for (const char* variable : localeVariables) qunsetenv(variable);
        for (const auto& [variable, value] : savedLocale_) qputenv(variable, value);
    }

    struct Run {
        int code = -1;
        QString out;
        QString err;
    };
    // Installs the language that requestedLanguage picks from the full argument list for this run
    // only, then runs the command with both streams captured into strings, the way a subcommand
    // runs from the real command line.
    static Run run(const QStringList& words) {
        const QStringList arguments = QStringList{QStringLiteral("quor-touch-tool")} + words;
        installLanguage(*QCoreApplication::instance(), requestedLanguage(arguments),
                        LanguageRequest::thisRunOnly);
        Run result;
        QTextStream out(&result.out);
        QTextStream err(&result.err);
        result.code = runCommandLine(arguments, out, err);
        return result;
    }

    QString path(const char* name) const {
        return QString::fromStdString((dir_.path() / name).string());
    }
    // Text without the scratch folder's name, which holds Chinese on Windows.
    QString withoutFolder(const QString& text) const {
        return QString(text).remove(QString::fromStdString(dir_.path().string()));
    }
    // Written in SetUp; none.txt is never created, so missing() names a file that does not exist.
    QString recording() const { return path("rec.txt"); }
    QString missing() const { return path("none.txt"); }

  private:
    static constexpr const char* localeVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    QTemporaryDir settingsHome_;
    // Pairs each variable that was set with its former value; unset variables get no entry.
    std::vector<std::pair<const char*, QByteArray>> savedLocale_;
    TempDir dir_;
};

// Han ideographs and full-width punctuation: what an English message must not hold.
bool hasChinese(const QString& text) {
    // U+3000 to U+9FFF spans CJK punctuation up to the end of the unified ideographs; U+FF00 to
    // U+FFEF holds the full-width forms, such as the colon U+FF1A and the bracket U+FF08 that the
    // Chinese messages use.
    for (const QChar c : text)
        if ((c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) ||
            (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF))
            return true;
    return false;
}

TEST_F(FileCommandLanguage, EveryMessageInTheChosenLanguage) {
    // The system's text for a missing file, decoded from the local 8-bit encoding; it is the same
    // in both languages because strerror does not follow the chosen language.
    const QString noFile = QString::fromLocal8Bit(std::strerror(ENOENT));
    struct Case {
        const char* name;
        QStringList words;  // the subcommand, then its words
        int code;
        QString chinese;  // the first line on stderr
        QString english;
        // When true, a second stderr line must hold the analyze usage and the note on counting
        // from 1.
        bool usage;  // the usage follows the message
    };
    const QString file = recording();
    const std::vector<Case> cases{
        {"range that is no range",
         {"analyze", file, "--idle", "1-4", "--touch", "5:6"},
         exitUsage,
         "analyze: --idle 需要一个范围 A:B",
         "analyze: --idle needs a range A:B",
         true},
        {"range without its value",
         {"analyze", file, "--idle", "1:4", "--touch"},
         exitUsage,
         "analyze: --touch 需要一个范围 A:B",
         "analyze: --touch needs a range A:B",
         true},
        {"empty range",
         {"analyze", file, "--idle", "4:3", "--touch", "5:6"},
         exitUsage,
         "analyze: --idle 的范围 4:3 为空或在样本 1 之前开始",
         "analyze: the --idle range 4:3 is empty or starts before sample 1",
         false},
        {"range outside the file",
         {"analyze", file, "--idle", "1:4", "--touch", "5:7"},
         exitUsage,
         "analyze: --touch 的范围 5:7 超出了文件，文件只有 6 个样本",
         "analyze: the --touch range 5:7 reaches outside the file, which has 6 samples",
         false},
        {"missing file",
         {"analyze", missing(), "--idle", "1:4", "--touch", "5:6"},
         exitFailure,
         "analyze: 无法打开 \"" + missing() + "\"：" + noFile,
         "analyze: cannot open \"" + missing() + "\": " + noFile,
         false},
        {"folder",
         {"analyze", path("."), "--idle", "1:4", "--touch", "5:6"},
         exitFailure,
         "analyze: 无法读取 \"" + path(".") + "\"：这是一个文件夹",
         "analyze: cannot read \"" + path(".") + "\": it is a folder",
         false},
        {"bad minimum SNR",
         {"analyze", file, "--idle", "1:4", "--touch", "5:6", "--min-snr", "-1"},
         exitUsage,
         "analyze: --min-snr 需要一个不小于 0 的数",
         "analyze: --min-snr needs a number of 0 or more",
         true},
        {"unexpected argument",
         {"analyze", file, "extra", "--idle", "1:4", "--touch", "5:6"},
         exitUsage,
         "analyze: 多余的参数 extra",
         "analyze: unexpected argument extra",
         true},
        {"unknown option",
         {"analyze", file, "--idle", "1:4", "--touch", "5:6", "--fast"},
         exitUsage,
         "analyze: 未知选项 --fast",
         "analyze: unknown option --fast",
         true},
        {"missing arguments",
         {"analyze", file, "--idle", "1:4"},
         exitUsage,
         "analyze: 需要 FILE、--idle 和 --touch",
         "analyze: FILE, --idle and --touch are required",
         true},
        {"export-csv with a missing input",
         {"export-csv", missing(), "-"},
         exitFailure,
         "export-csv: 无法打开 \"" + missing() + "\"：" + noFile,
         "export-csv: cannot open \"" + missing() + "\": " + noFile,
         false},
        {"export-csv from a device",
         {"export-csv", "/dev/zero", "-"},
         exitFailure,
         "export-csv: 无法读取 \"/dev/zero\"：这不是普通文件（是设备或管道）",
         "export-csv: cannot read \"/dev/zero\": not a regular file (a device or a pipe)",
         false},
        {"export-csv onto its input",
         {"export-csv", file, file},
         exitFailure,
         "export-csv: \"" + file + "\" 就是输入文件",
         "export-csv: \"" + file + "\" is the input file",
         false},
        {"export-csv into a missing folder",
         {"export-csv", file, path("no-dir/out.csv")},
         exitFailure,
         "export-csv: 无法写入 \"" + path("no-dir/out.csv") + "\"：",
         "export-csv: cannot write \"" + path("no-dir/out.csv") + "\": ",
         false},
        {"export-csv with one argument",
         {"export-csv", file},
         exitUsage,
         "export-csv 需要两个参数：输入文件和输出文件（- 为标准输出）",
         "export-csv needs two arguments: the input file and the output file (- for standard "
         "output)",
         false},
        {"export-csv that skips a line",
         {"export-csv", file, path("out.csv")},
         exitOk,
         "export-csv: 已跳过 1 行不符合波形数据格式的内容",
         "export-csv: skipped 1 line(s) outside the waveform data format",
         false},
    };
    for (const Case& c : cases) {
        // Each case runs twice; the English run inserts "en" at index 1 and then "--lang" before
        // it, so {"analyze", file, ...} becomes {"analyze", "--lang", "en", file, ...}.
        for (const bool english : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (english ? " in English" : " in Chinese"));
            QStringList words = c.words;
            if (english) {
                words.insert(1, QStringLiteral("en"));
                words.insert(1, QStringLiteral("--lang"));
            }
            const Run r = run(words);
            EXPECT_EQ(r.code, c.code);
            // Every case writes nothing to standard output, including the exitOk case, whose
            // output goes to out.csv.
            EXPECT_EQ(r.out, QString()) << r.out.toStdString();
            // SkipEmptyParts drops the empty piece after the final newline, so lines holds only
            // text lines.
            const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_FALSE(lines.isEmpty());
            const QString want = commandLineError(english ? c.english : c.chinese);
            // The writer's reason after the colon is the system's.
            if (want.endsWith(QStringLiteral("：")) || want.endsWith(QStringLiteral(": "))) {
                EXPECT_TRUE(lines[0].startsWith(want)) << lines[0].toStdString();
            } else {
                EXPECT_EQ(lines[0], want);
            }
            if (c.usage) {
                ASSERT_GE(lines.size(), 2);
                EXPECT_EQ(lines[1],
                          (english ? QStringLiteral("Usage:") : QStringLiteral("用法：")) +
                              QStringLiteral(" quor-touch-tool analyze FILE --idle A:B "
                                             "--touch C:D [--min-snr X]"));
                EXPECT_TRUE(r.err.contains(english ? QStringLiteral("counted from 1")
                                                   : QStringLiteral("从 1 起计数")))
                    << r.err.toStdString();
            } else {
                EXPECT_EQ(lines.size(), 1) << r.err.toStdString();
            }
            // The scratch folder's name is removed first, so only the message text itself is
            // searched for Chinese.
            if (english) {
                EXPECT_FALSE(hasChinese(withoutFolder(r.err))) << r.err.toStdString();
            }
        }
    }
}

// A key-value recording at 100 rows a second: 3 s of rest, K00 pressed for 1 s, 2 s of rest,
// with `extra` lines after the first second.
std::string touchPassRecording(const std::string& extra = {}) {
    // Rows are 0.01 s apart, so r runs from 0.00 to 5.99 s; rows 300 to 399 (3.00 to 3.99 s) press
    // K00 at 90, all others alternate 40 and 41 by r % 2, and K01 holds 60 throughout.
    std::string text = keyValueCsvHeader(2) + "\r\n";
    for (int r = 0; r < 600; ++r) {
        const bool pressed = r >= 300 && r < 400;
        const std::vector<std::uint32_t> values{pressed ? 90U : 40U + r % 2, 60};
        text += keyValueCsvRow(r / 100.0, values, pressed ? 1 : 0) + "\r\n";
        // The extra text lands right after the row at 1.00 s, inside the rest before the press.
        if (r == 100) text += extra;
    }
    return text;
}

TEST_F(FileCommandLanguage, TuneTellsItsProblemsInTheChosenLanguage) {
    const QString noFile = QString::fromLocal8Bit(std::strerror(ENOENT));
    const QString pass = path("pass.csv");
    const QString quiet = path("quiet.csv");
    // The two extra lines are a row with only one of the two values and a row with an empty field;
    // tune reports both as skipped.
    std::ofstream(localPath(pass), std::ios::binary)
        << touchPassRecording("1.005,40\r\n1.006,40,0,,0\r\n");
    // A one-key recording with a single row whose last column is 0, so it holds no press.
    std::ofstream(localPath(quiet), std::ios::binary) << keyValueCsvHeader(1) << "\r\n0.0,40,0\r\n";
    struct Case {
        const char* name;
        QStringList words;
        int code;
        QString chinese;  // the first line on stderr
        QString english;
        bool usage;
    };
    const std::vector<Case> cases{
        {"missing recording",
         {"tune", missing()},
         exitFailure,
         "tune: 无法打开 \"" + missing() + "\"：" + noFile,
         "tune: cannot open \"" + missing() + "\": " + noFile,
         false},
        {"not a recording",
         {"tune", recording()},
         exitFailure,
         "tune: \"" + recording() + "\" 不是键值记录文件",
         "tune: \"" + recording() + "\" is not a key-value recording",
         false},
        {"no press",
         {"tune", quiet},
         exitFailure,
         "tune: \"" + quiet + "\" 中找不到按键",
         "tune: \"" + quiet + "\" holds no key press",
         false},
        {"idle span without rows",
         {"tune", pass, "--idle", "10:20"},
         exitFailure,
         "tune: \"" + pass + "\" 在 --idle 的时段 10:20 秒内没有记录行",
         "tune: \"" + pass + "\" has no rows in the --idle span of 10:20 seconds",
         false},
        {"output onto the recording",
         {"tune", pass, "--output", pass},
         exitFailure,
         "tune: \"" + pass + "\" 就是输入文件",
         "tune: \"" + pass + "\" is the input file",
         false},
        {"idle span that is none",
         {"tune", pass, "--idle", "3:1"},
         exitUsage,
         "tune: --idle 需要一个以秒计的时段 A:B（A 不大于 B）",
         "tune: --idle needs a span A:B in seconds (A not above B)",
         true},
        {"output without a file",
         {"tune", pass, "--output"},
         exitUsage,
         "tune: --output 需要一个文件",
         "tune: --output needs a file",
         true},
        {"unknown option",
         {"tune", pass, "--fast"},
         exitUsage,
         "tune: 未知选项 --fast",
         "tune: unknown option --fast",
         true},
        {"no recording",
         {"tune"},
         exitUsage,
         "tune: 需要 RECORDING",
         "tune: RECORDING is required",
         true},
    };
    for (const Case& c : cases) {
        for (const bool english : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (english ? " in English" : " in Chinese"));
            QStringList words = c.words;
            // Here --lang en goes after every other word, whereas the analyze cases put it right
            // after the subcommand name.
            if (english) words << QStringLiteral("--lang") << QStringLiteral("en");
            const Run r = run(words);
            EXPECT_EQ(r.code, c.code);
            EXPECT_EQ(r.out, QString()) << r.out.toStdString();
            const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_FALSE(lines.isEmpty());
            // Every tune case is compared in full; the missing-recording message already ends with
            // the system's text.
            EXPECT_EQ(lines[0], commandLineError(english ? c.english : c.chinese));
            if (c.usage) {
                ASSERT_GE(lines.size(), 2);
                EXPECT_EQ(lines[1],
                          (english ? QStringLiteral("Usage:") : QStringLiteral("用法：")) +
                              QStringLiteral(" quor-touch-tool tune RECORDING [--idle A:B] "
                                             "[--min-snr X] [--output FILE]"));
            } else {
                EXPECT_EQ(lines.size(), 1) << r.err.toStdString();
            }
            if (english) {
                EXPECT_FALSE(hasChinese(withoutFolder(r.err))) << r.err.toStdString();
            }
        }
    }

    // A pass read: the table on standard output, the two malformed rows counted on stderr, and
    // the same bytes in the file --output names.
    const Run shown = run({"tune", pass, "--lang", "en"});
    EXPECT_EQ(shown.code, exitOk);
    // The two malformed rows from touchPassRecording give exactly one stderr line that counts
    // them.
    EXPECT_EQ(shown.err, commandLineError(QStringLiteral(
                             "tune: skipped 2 row(s) with a missing value or a malformed line")) +
                             QLatin1Char('\n'));
    const QStringList rows = shown.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header line, then one line for each of the two keys.
    ASSERT_EQ(rows.size(), 3) << shown.out.toStdString();
    // K00: idle 40 and 41 by turns, pressed at 90; K01 flat at 60.
    EXPECT_EQ(rows[1], QStringLiteral("K00,40.5000,1.0000,49.5000,49.5000,pass,1,1,0,0.0000,,8"));
    // K01 holds 60 on every row and is never marked pressed, so its row says so and leaves its
    // cells empty.
    EXPECT_EQ(rows[2], QStringLiteral("K01,60.0000,0.0000,,,not pressed,0,0,0,0.0000,,"));
    const QString table = path("table.csv");
    // This run gives no --lang, yet its file must equal the English run's output, so the table's
    // bytes do not depend on the language.
    const Run written = run({"tune", pass, "--output", table});
    EXPECT_EQ(written.code, exitOk);
    EXPECT_EQ(written.out, QString());
    std::ifstream file(localPath(table), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(QString::fromStdString(bytes), shown.out);
}

}  // namespace
}  // namespace quor
