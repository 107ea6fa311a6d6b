// quor-touch-tool check, in-process on a virtual kit stepped by the test: the recording is
// counted on the reports' arrival times, which follow the kit's steps, so no case depends on how
// fast the machine is. Limits are learnt from a good board, then boards with one fault each
// fail on exactly that key and check, in the exit code, the CSV and the JUnit file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include "app/application.h"
#include "app/check_command.h"
#include "app/subcommands.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "registers/core/program_file.h"
#include "virtualkit/board_file.h"
#include "virtualkit/virtual_kit.h"

namespace quor {
namespace {

using Clock = std::chrono::steady_clock;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const std::string& bytes) {
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    out << bytes;
}

struct CheckRun {
    int code = -1;
    QString out;
    QString err;
};

// A virtual kit in manual mode: every time the check waits, one scan, its report stamped 10 ms
// after the last one, carried through the reader and decoded before the check looks again.
class SteppedKit {
  public:
    // boardFile: the panel as a board file gives it; empty: the default panel.
    explicit SteppedKit(std::uint8_t chipCode = 1, std::uint32_t seed = 1,
                        std::string_view boardFile = {})
        : kit(options(chipCode, seed, boardFile)) {
        kit.setFingerEnabled(false);
    }

    CheckKit checkKit() {
        CheckKit check;
        check.kit.hid = &kit;
        check.kit.reportClock = [this] {
            return Clock::time_point(std::chrono::milliseconds(10 * ticks.load()));
        };
        check.waiting = [this](Application& app) {
            if (beforeStep) beforeStep(steps);
            ++steps;
            ++ticks;
            kit.step(1);
            settle(app);
        };
        return check;
    }

    virtualkit::VirtualKit kit;
    std::atomic<long> ticks{1000};
    int steps = 0;
    // Run before each scan with the number of scans so far: a fault can come mid-check.
    std::function<void(int step)> beforeStep;

  private:
    static virtualkit::VirtualKit::Options options(std::uint8_t chipCode, std::uint32_t seed,
                                                   std::string_view boardFile) {
        virtualkit::VirtualKit::Options o;
        o.chipCode = chipCode;
        o.streaming = false;
        o.seed = seed;
        if (!boardFile.empty()) {
            const virtualkit::BoardResult parsed = virtualkit::parseBoard(boardFile);
            EXPECT_TRUE(parsed.board.has_value()) << parsed.error;
            if (parsed.board) o.board = *parsed.board;
        }
        return o;
    }

    // Every report the kit holds read, handed over and decoded; after an unplug, until the link
    // has seen the kit go (bounded either way).
    void settle(Application& app) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline) {
            QCoreApplication::processEvents();
            KitLink& link = app.link();
            link.takeReaderWakeups();
            if (!link.readerRunning()) return;
            if (!kit.plugged() || kit.reportsWaiting() != 0 || link.readerHoldsReport() ||
                kit.reportsTaken() != link.reportsTakenByReaders()) {
                std::this_thread::yield();
                continue;
            }
            link.drainReports();  // now, not at the pacer's next turn
            QCoreApplication::sendPostedEvents();
            if (link.pendingReports() == 0 && kit.reportsWaiting() == 0) return;
        }
    }
};

class CheckCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A K3A configuration: thresholds 10H (touch above 128), sensitivity 2, eight keys.
        registers::RegisterImage image{};
        for (std::size_t k = 0; k < 16; ++k) image[k] = 0x10;
        image[16] = 0x02;
        image[17] = 0x11;
        writeBytes(path("k3a.c"),
                   registers::joinLinesCrLf(registers::programFileLines(1, 0xAC, image)));
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    CheckRun check(SteppedKit& kit, const QStringList& arguments) {
        CheckRun run;
        QTextStream outStream(&run.out);
        QTextStream errStream(&run.err);
        SubcommandStreams io{outStream, errStream};
        CheckRequest request;
        if (const int code = parseCheckRequest(arguments, request, io); code != exitOk) {
            run.code = code;
        } else {
            run.code = runBoardCheck(request, kit.checkKit(), io);
        }
        outStream.flush();
        errStream.flush();
        return run;
    }

    // Limits learnt from a good K3A board (seed 1).
    QString learnGood() {
        SteppedKit good;
        const CheckRun run = check(
            good, {"--project", path("k3a.c"), "--learn", path("limits.json"), "--seconds", "2"});
        EXPECT_EQ(run.code, exitOk) << run.err.toStdString();
        return path("limits.json");
    }

    QTemporaryDir dir;
};

TEST_F(CheckCommand, LearnsTheGoodBoardsKeysAndItsPads) {
    const QString limits = learnGood();
    const QByteArray json = readAll(limits);
    EXPECT_TRUE(json.contains("\"model\": \"QuorK3A\"")) << json.toStdString();
    for (const char* key : {"K00", "K07"}) EXPECT_TRUE(json.contains(key)) << key;
    EXPECT_FALSE(json.contains("K10"));  // eight keys on the K3A
    // The virtual kit's pad K00 is 12.4 pF: the learnt range is +/- 15 % around it.
    const QRegularExpression pad(
        QStringLiteral("\"K00\": \\{[^}]*\"pad_pf\": \\[\\s*([0-9.]+),\\s*([0-9.]+)"));
    const auto match = pad.match(QString::fromUtf8(json));
    ASSERT_TRUE(match.hasMatch()) << json.toStdString();
    EXPECT_NEAR(match.captured(1).toDouble(), 12.4 * 0.85, 0.2);
    EXPECT_NEAR(match.captured(2).toDouble(), 12.4 * 1.15, 0.2);
}

struct Board {
    const char* name;
    const char* file;  // board file; "" for the default panel
    std::function<void(SteppedKit&)> fault;
    std::set<std::pair<std::string, std::string>> failing;  // (key, check)
};

TEST_F(CheckCommand, EachFaultFailsOnExactlyItsKeyAndCheck) {
    const QString limits = learnGood();
    const auto none = [](SteppedKit&) {};
    const std::vector<Board> boards = {
        {"good (another noise seed)", "", none, {}},
        {"open pad", R"({"keys": {"K03": {"fault": "open"}}})", none, {{"K03", "pad_pf"}}},
        {"shorted pad", R"({"keys": {"K05": {"fault": "short"}}})", none, {{"K05", "pad_pf"}}},
        {"noisy key", R"({"keys": {"K01": {"noise_pp": 24}}})", none, {{"K01", "noise_pp"}}},
        {"stuck touch bit",
         R"({"keys": {"K06": {"fault": "stuck_touch"}}})",
         none,
         {{"K06", "touch"}}},
        {"key resting high", R"({"keys": {"K04": {"idle": 60}}})", none, {{"K04", "idle_mean"}}},
        {"key whose value jumps between two scans",
         "",
         [](SteppedKit& k) {
             k.beforeStep = [&k](int step) { k.kit.setKeyValue(2, step % 2 == 0 ? 0 : 12); };
         },
         {{"K02", "noise_pp"}}},
    };
    for (const Board& board : boards) {
        SCOPED_TRACE(board.name);
        SteppedKit kit(1, 7, board.file);
        board.fault(kit);
        const CheckRun run = check(kit, {"--project", path("k3a.c"), "--limits", limits, "--csv",
                                         path("check.csv"), "--junit", path("check.xml")});
        EXPECT_EQ(run.code, board.failing.empty() ? exitOk : exitFailure) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(run.out.count('\n'), 1) << run.out.toStdString();
        EXPECT_TRUE(
            run.out.startsWith(board.failing.empty() ? "PASS: 32 checks on 8 keys" : "FAIL: "))
            << run.out.toStdString();

        // 8 keys x 4 checks, each failing row one of the expected ones.
        const QStringList lines =
            QString::fromUtf8(readAll(path("check.csv"))).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 33);
        std::set<std::pair<std::string, std::string>> failing;
        for (const QString& line : lines.mid(1)) {
            const QStringList cells = line.split(',');
            ASSERT_EQ(cells.size(), 6) << line.toStdString();
            if (cells[5] == "fail")
                failing.insert({cells[0].toStdString(), cells[1].toStdString()});
        }
        EXPECT_EQ(failing, board.failing);

        const QString xml = QString::fromUtf8(readAll(path("check.xml")));
        EXPECT_EQ(xml.count("<testcase "), 32);
        EXPECT_EQ(xml.count("<failure "), static_cast<int>(board.failing.size()));
        EXPECT_TRUE(
            xml.contains(QStringLiteral("<testsuite name=\"k3a\" tests=\"32\" failures=\"%1\"")
                             .arg(board.failing.size())))
            << xml.toStdString();
        for (const auto& [key, what] : board.failing)
            EXPECT_TRUE(xml.contains(QString::fromStdString(key + " " + what + "\" time=\"0\">")))
                << key << " " << what;
    }
}

// The recording lasts the asked seconds of report time, whatever the machine's speed; keys the
// project switches off are neither recorded nor checked.
TEST_F(CheckCommand, RecordsTheAskedSecondsOfReportsOnEnabledKeysOnly) {
    const QString limits = learnGood();
    registers::RegisterImage image{};
    for (std::size_t k = 0; k < 16; ++k) image[k] = 0x10;
    image[16] = 0x02;
    image[17] = 0x11;
    image[19] = 0x24;  // K02 and K05 switched off
    writeBytes(path("k3a_six.c"),
               registers::joinLinesCrLf(registers::programFileLines(1, 0xAC, image)));
    for (const double seconds : {0.5, 1.25}) {
        SteppedKit kit;
        const CheckRun run = check(kit, {"--project", path("k3a_six.c"), "--limits", limits,
                                         "--seconds", QString::number(seconds)});
        EXPECT_EQ(run.code, exitOk) << run.err.toStdString();
        EXPECT_EQ(run.out, "PASS: 24 checks on 6 keys\n");
        // Scans at 100 a second: the chip's settling and the recording, after at most as long
        // again for the start-up's answer, and a few for the pads.
        const int expected = static_cast<int>((settleSeconds + seconds) * 100);
        EXPECT_GE(kit.steps, expected);
        EXPECT_LE(kit.steps, expected + static_cast<int>(settleSeconds * 100) + 10);
    }
}

TEST_F(CheckCommand, AChipOfAnotherModelFailsWithTheReason) {
    const QString limits = learnGood();
    SteppedKit r5a(3);
    const CheckRun run = check(r5a, {"--project", path("k3a.c"), "--limits", limits});
    EXPECT_EQ(run.code, exitFailure);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("QuorK3A")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("请选择合适的触摸芯片")))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    // Limits learnt on another model: the project's model is named beside the limits'.
    writeBytes(path("r5b.c"), registers::joinLinesCrLf(registers::programFileLines(4, 0xAC, {})));
    SteppedKit r5b(4);
    const CheckRun other = check(r5b, {"--project", path("r5b.c"), "--limits", limits});
    EXPECT_EQ(other.code, exitFailure);
    EXPECT_TRUE(other.err.contains("QuorK3A") && other.err.contains("QuorR5B"))
        << other.err.toStdString();
}

TEST_F(CheckCommand, NoKitExitsThreeWithOneLine) {
    const QString limits = learnGood();
    SteppedKit absent;
    absent.kit.unplug();
    const CheckRun run = check(absent, {"--project", path("k3a.c"), "--limits", limits});
    EXPECT_EQ(run.code, exitNoKit);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(absent.steps, 0);
}

TEST_F(CheckCommand, AKitUnpluggedDuringTheRecordingFailsWithTheReason) {
    const QString limits = learnGood();
    SteppedKit kit;
    kit.beforeStep = [&kit](int step) {
        if (step == 150) kit.kit.unplug();
    };
    const CheckRun run =
        check(kit, {"--project", path("k3a.c"), "--limits", limits, "--csv", path("never.csv")});
    EXPECT_EQ(run.code, exitFailure);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("断开"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("never.csv")));
    EXPECT_EQ(kit.steps, 151);
}

TEST_F(CheckCommand, LimitsThatCannotBeUsedExitTwoBeforeTheRecording) {
    learnGood();
    writeBytes(path("broken.json"), "{\"keys\": {");
    writeBytes(path("seven.json"),
               R"({"model": "QuorK3A", "keys": {"K00": {}, "K01": {}, "K02": {}, "K03": {},
                   "K04": {}, "K05": {}, "K07": {}}})");
    const struct {
        QString limits;
        const char* says;
    } cases[] = {
        {path("missing.json"), "missing.json"},
        {dir.path(), "Is a directory"},
        {path("broken.json"), "not JSON"},
        {path("seven.json"), "K06"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limits.toStdString());
        SteppedKit kit;
        const CheckRun run = check(kit, {"--project", path("k3a.c"), "--limits", c.limits});
        EXPECT_EQ(run.code, exitUsage);
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        // Refused before any recording: at most the start-up's settling was stepped.
        EXPECT_LE(kit.steps, static_cast<int>(settleSeconds * 100) + 1);
    }
}

TEST_F(CheckCommand, BadCommandLinesExitTwoWithOneLine) {
    const QString project = path("k3a.c");
    const struct {
        QStringList arguments;
        const char* named;
    } cases[] = {
        {{"--limits", "l.json"}, "--project"},
        {{"--project", project}, "--limits"},
        {{"--project", project, "--limits", "l.json", "--learn", "x.json"}, "--learn"},
        {{"--project", project, "--limits", "l.json", "--seconds", "0"}, "--seconds"},
        {{"--project", project, "--limits", "l.json", "--seconds", "nan"}, "--seconds"},
        {{"--project", project, "--learn", "l.json", "--tolerance", "-1"}, "--tolerance"},
        {{"--project", project, "--limits", "l.json", "--tolerance", "10"}, "--tolerance"},
        {{"--project", project, "--learn", "l.json", "--csv", "x.csv"}, "--csv"},
        {{"--project", project, "--limits", "l.json", "--virtual-kit", "QuorZ9"}, "QuorZ9"},
        {{"--project", project, "--limits", "l.json", "--rate", "50"}, "--rate"},
        {{"--project", project, "--limits", "l.json", "--frobnicate"}, "--frobnicate"},
        {{"--project", project, "--limits", "l.json", "extra"}, "extra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        SubcommandStreams io{outStream, errStream};
        EXPECT_EQ(runSubcommand(*findSubcommand("check"), c.arguments, io), exitUsage);
        errStream.flush();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(c.named)) << err.toStdString();
    }
}

// The command line's own virtual kit, streaming on the real clock, with a board file: the
// outcome does not depend on the machine's speed, only the time taken does.
TEST_F(CheckCommand, TheCommandLinesVirtualBoardIsChecked) {
    const QString limits = learnGood();
    writeBytes(path("open.json"), R"({"keys": {"K03": {"fault": "open"}}})");
    writeBytes(path("bad.json"), R"({"keys": {"K99": {}}})");
    const struct {
        QString board;
        int code;
        const char* says;
    } cases[] = {
        {path("open.json"), exitFailure, "FAIL: 1 of 32 checks on 8 keys: K03 pad_pf"},
        {path("bad.json"), exitUsage, "K99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board.toStdString());
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        SubcommandStreams io{outStream, errStream};
        const int code = runSubcommand(*findSubcommand("check"),
                                       {"--project", path("k3a.c"), "--limits", limits, "--seconds",
                                        "0.2", "--virtual-kit", "--virtual-board", c.board},
                                       io);
        outStream.flush();
        errStream.flush();
        EXPECT_EQ(code, c.code) << err.toStdString();
        EXPECT_TRUE((out + err).contains(c.says)) << (out + err).toStdString();
    }
}

// The command's own kit: the virtual one with a serial number it does not have is no kit.
TEST_F(CheckCommand, TheCommandLinesVirtualKitAnswersOnlyWithoutASerialNumber) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    SubcommandStreams io{outStream, errStream};
    const int code = runSubcommand(*findSubcommand("check"),
                                   {"--project", path("k3a.c"), "--learn", path("x.json"),
                                    "--virtual-kit", "--serial", "QK-0042"},
                                   io);
    errStream.flush();
    EXPECT_EQ(code, exitNoKit);
    EXPECT_TRUE(err.contains("QK-0042")) << err.toStdString();
    EXPECT_FALSE(QFile::exists(path("x.json")));
}

}  // namespace
}  // namespace quor
