// quor-touch-tool generate, in-process: for every model and for imported files it writes the
// same bytes as the generator button after the same steps in the windows, plain or compilable;
// its errors give one line and exit 2 (command line, model) or 1 (project file, output), and a
// failed write leaves an existing output as it was.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <fstream>

#include "app/command_line.h"
#include "app/generate_command.h"
#include "mainwindow/tform1.h"
#include "registers/core/program_file.h"
#include "tests/support/app_fixture.h"

namespace quor {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const std::string& bytes) {
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    out << bytes;
}

struct CliRun {
    int code;
    QString err;
};

CliRun generate(const QStringList& arguments) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    SubcommandStreams io{outStream, errStream};
    const int code = runGenerateCommand(arguments, io);
    errStream.flush();
    EXPECT_TRUE(out.isEmpty());
    return {code, err};
}

// The windows' way: start without a kit, then the given steps, then the generator button with
// the file type chosen in its save dialog.
class WindowRun {
  public:
    WindowRun() : fx(noKit()) {}
    void chooseModel(const QString& name) {
        QComboBox* selector = fx.form1().ComboBox1;
        const int row = selector->findText(name);
        ASSERT_GE(row, 0);
        selector->setCurrentIndex(row);
        Q_EMIT selector->activated(row);
    }
    void importFile(const QString& path) {
        fx.dialogs.answers.push_back({true, path, 0});
        fx.form1().Button(4)->click();
    }
    QByteArray generate(const QString& path, int type) {
        fx.dialogs.answers.push_back({true, path, type});
        fx.form1().Button(5)->click();
        return readAll(path);
    }
    test::AppFixture fx;

  private:
    static test::AppFixtureOptions noKit() {
        test::AppFixtureOptions options;
        options.kitPlugged = false;
        return options;
    }
};

class GenerateCommand : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Both file types: generate --project writes what the windows' import and generate write.
    void expectCommandLineGivesWhatTheWindowsGive(const QString& project) {
        for (int type : {0, 1}) {
            WindowRun windows;
            windows.importFile(project);
            const QByteArray expected = windows.generate(path("window.c"), type);
            QStringList arguments{"--project", project, "--output", path("cli.c")};
            if (type == 1) arguments << QStringLiteral("--compilable");
            const CliRun run = generate(arguments);
            ASSERT_EQ(run.code, exitOk) << run.err.toStdString();
            EXPECT_EQ(readAll(path("cli.c")), expected) << "type " << type;
        }
    }
    QTemporaryDir dir;
};

TEST_F(GenerateCommand, EachModelWritesWhatTheWindowsWriteAfterChoosingIt) {
    for (const QString& model : chipModelNames()) {
        SCOPED_TRACE(model.toStdString());
        WindowRun windows;
        windows.chooseModel(model);
        for (int type : {0, 1}) {
            const QString viaWindows = path(model + QStringLiteral("-window.c"));
            const QString viaCli = path(model + QStringLiteral("-cli.c"));
            const QByteArray expected = windows.generate(viaWindows, type);
            QStringList arguments{"--model", model, "--output", viaCli};
            if (type == 1) arguments << QStringLiteral("--compilable");
            const CliRun run = generate(arguments);
            ASSERT_EQ(run.code, exitOk) << run.err.toStdString();
            EXPECT_TRUE(run.err.isEmpty());
            ASSERT_GT(expected.size(), 1000);
            EXPECT_EQ(readAll(viaCli), expected) << "type " << type;
        }
    }
}

// The model switch is the user's choice: QuorK2A sends its own closing command but its file is
// the K4B one, and a K3A chosen at start gives the start values' file.
TEST_F(GenerateCommand, ModelFilesFollowTheModelSwitch) {
    ASSERT_EQ(generate({"--model", "QuorK2A", "--output", path("k2a.c")}).code, exitOk);
    ASSERT_EQ(generate({"--model", "quork4b", "--output", path("k4b.c")}).code, exitOk);
    EXPECT_EQ(readAll(path("k2a.c")), readAll(path("k4b.c")));
    EXPECT_TRUE(readAll(path("k4b.c")).contains("QuorTK4BArrySensing[16]"));

    ASSERT_EQ(generate({"--model", "QuorK3A", "--output", path("k3a.c")}).code, exitOk);
    EXPECT_EQ(readAll(path("k3a.c")),
              readAll(QStringLiteral(QUOR_REGISTERS_GOLDEN_DIR "/QuorK3A.c")));
}

TEST_F(GenerateCommand, ProjectFilesGiveWhatTheWindowsImportGives) {
    registers::RegisterImage image{};
    for (std::size_t s = 0; s < image.size(); ++s)
        image[s] = static_cast<std::uint8_t>(0x31 + 5 * s);
    image[17] = 0x16;  // 250KHz and multi-key: the import ticks main-window boxes
    std::string k3bProject = "//QuorK3B Touch chip\r\n\r\nVuveZaruzArrySensing[16]={0x";
    for (int k = 0; k < 16; ++k)
        k3bProject +=
            registers::hexByte(image[static_cast<std::size_t>(k)]) + (k < 15 ? ",0x" : "};\r\n");
    k3bProject += "VuveZaruzRegDat[14]={0x";
    for (int s = 16; s < 30; ++s)
        k3bProject +=
            registers::hexByte(image[static_cast<std::size_t>(s)]) + (s < 29 ? ",0x" : "};\r\n");
    writeBytes(path("k3b.txt"), k3bProject);
    writeBytes(path("r5b.c"),
               registers::joinLinesCrLf(registers::programFileLines(4, 0xAC, image)));
    writeBytes(path("k4a.c"),
               registers::joinLinesCrLf(registers::programFileLines(5, 0xAE, image)));

    for (const char* name : {"k3b.txt", "r5b.c", "k4a.c"}) {
        SCOPED_TRACE(name);
        const QString project = path(QString::fromLatin1(name));
        expectCommandLineGivesWhatTheWindowsGive(project);
    }
    // The imported values are in the file: the R5B program file comes back as it was.
    ASSERT_EQ(generate({"--project", path("r5b.c"), "--output", path("again.c")}).code, exitOk);
    EXPECT_EQ(readAll(path("again.c")), readAll(path("r5b.c")));
}

// Saved through the windows, K3A project files carry their array lines behind "@"; the command
// line loads them exactly as the window's import does, thresholds and registers included.
TEST_F(GenerateCommand, AK3AProjectSavedByTheWindowsGivesWhatTheWindowsImportGives) {
    const QString project = path("k3a.txt");
    {
        WindowRun saving;
        for (std::size_t s = 0; s < 30; ++s)
            saving.fx.state().registerImage[s] = static_cast<std::uint8_t>(0x21 + 3 * s);
        saving.fx.state().registerImage[17] = 0x11;
        saving.fx.dialogs.answers.push_back({true, project, 0});
        saving.fx.form1().Button(2)->click();
    }
    ASSERT_TRUE(readAll(project).contains("@VuveZaruzArrySensing[8]={0x21,0x24,"));
    expectCommandLineGivesWhatTheWindowsGive(project);
    ASSERT_EQ(generate({"--project", project, "--output", path("plain.c")}).code, exitOk);
    const QByteArray generated = readAll(path("plain.c"));
    EXPECT_TRUE(
        generated.contains("QuorTK3AArrySensing[8]={0x21,0x24,0x27,0x2A,0x2D,0x30,0x33,"
                           "0x36};"));
    EXPECT_TRUE(generated.contains("VuveZaruzRegDat[14]={0x51,0x11,0x57,"));
}

// The model first, then the file, as a user would: a K3B project gives a K3B driver only when
// the model is chosen; alone, it is imported into the model the program starts with.
TEST_F(GenerateCommand, AModelAndAProjectChooseTheModelThenImport) {
    std::string k3bProject = "VuveZaruzArrySensing[16]={0x";
    for (int k = 0; k < 16; ++k)
        k3bProject +=
            registers::hexByte(static_cast<std::uint8_t>(0x40 + k)) + (k < 15 ? ",0x" : "};\r\n");
    writeBytes(path("k3b.txt"), k3bProject);

    WindowRun windows;
    windows.chooseModel(QStringLiteral("QuorK3B"));
    windows.importFile(path("k3b.txt"));
    const QByteArray expected = windows.generate(path("window.c"), 0);
    const CliRun both =
        generate({"--model", "QuorK3B", "--project", path("k3b.txt"), "--output", path("both.c")});
    ASSERT_EQ(both.code, exitOk) << both.err.toStdString();
    EXPECT_EQ(readAll(path("both.c")), expected);
    EXPECT_TRUE(readAll(path("both.c")).contains("QuorTK3BArrySensing[16]={0x40,0x41,"));

    const CliRun alone = generate({"--project", path("k3b.txt"), "--output", path("alone.c")});
    ASSERT_EQ(alone.code, exitOk) << alone.err.toStdString();
    EXPECT_TRUE(readAll(path("alone.c")).contains("QuorTK3AArrySensing[8]={0x40,0x41,"));

    // A program file names its own model, whichever was chosen before.
    writeBytes(path("r5b.c"), registers::joinLinesCrLf(registers::programFileLines(4, 0xAC, {})));
    ASSERT_EQ(generate({"--model", "QuorK3B", "--project", path("r5b.c"), "--output",
                        path("r5b-again.c")})
                  .code,
              exitOk);
    EXPECT_EQ(readAll(path("r5b-again.c")), readAll(path("r5b.c")));
}

#ifndef _WIN32
// What the import refuses, or reads and finds empty, fails with one line and exit 1 without
// waiting on a pipe or reading a device for ever; a file of one endless line or of countless
// empty lines is read in bounded memory (bench_files prints the figures).
TEST_F(GenerateCommand, ProjectsTheImportCannotUseFailWithoutWaiting) {
    const QString pipe = path("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString oneLine = path("one_line.txt");
    writeBytes(oneLine, "");
    ASSERT_EQ(::truncate(QFile::encodeName(oneLine).constData(), off_t{200} << 20), 0);
    const QString emptyLines = path("empty_lines.txt");
    writeBytes(emptyLines, std::string(10u << 20, '\n'));
    const struct {
        QString project;
        const char* says;
    } cases[] = {
        {pipe, "这不是普通文件"},
        {QStringLiteral("/dev/zero"), "这不是普通文件"},
        {oneLine, "没有灵敏度数组行或寄存器数据行"},
        {emptyLines, "没有灵敏度数组行或寄存器数据行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project.toStdString());
        const CliRun run = generate({"--project", c.project, "--output", path("x.c")});
        EXPECT_EQ(run.code, exitFailure);
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.project)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("x.c")));
    }
}
#endif

struct Refused {
    const char* what;
    QStringList arguments;  // "@" stands for the test's folder
    int code;
    const char* named;  // what the error line must name
};

TEST_F(GenerateCommand, RefusesWithOneLineAndTheRightExitCode) {
    writeBytes(path("empty.txt"), "");
    writeBytes(path("prose.txt"), "hello\r\n[not a configuration]\r\n");
    writeBytes(path("badhex.txt"),
               "VuveZaruzArrySensing[8]={0x04,0x04,0xG4,0x04,0x04,0x04,0x04,0x04};\r\n");
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const Refused cases[] = {
        {"unknown model", {"--model", "QuorX9", "--output", "@/x.c"}, exitUsage, "QuorX9"},
        {"neither source", {"--output", "@/x.c"}, exitUsage, "--model"},
        {"no output", {"--model", "QuorK3A"}, exitUsage, "--output"},
        {"unknown option",
         {"--model", "QuorK3A", "--output", "@/x.c", "--fast"},
         exitUsage,
         "--fast"},
        {"extra word", {"--model", "QuorK3A", "--output", "@/x.c", "more"}, exitUsage, "more"},
        {"missing value", {"--model"}, exitUsage, "model"},
        {"missing project",
         {"--project", "@/none.txt", "--output", "@/x.c"},
         exitFailure,
         "none.txt"},
        {"project is a folder",
         {"--project", "@/folder", "--output", "@/x.c"},
         exitFailure,
         "folder"},
        {"empty project",
         {"--project", "@/empty.txt", "--output", "@/x.c"},
         exitFailure,
         "empty.txt"},
        {"no configuration line",
         {"--project", "@/prose.txt", "--output", "@/x.c"},
         exitFailure,
         "prose.txt"},
        {"value not hex",
         {"--project", "@/badhex.txt", "--output", "@/x.c"},
         exitFailure,
         "badhex.txt"},
        {"output folder missing",
         {"--model", "QuorK3A", "--output", "@/no/such/x.c"},
         exitFailure,
         "x.c"},
        {"output is a folder",
         {"--model", "QuorK3A", "--output", "@/folder"},
         exitFailure,
         "folder"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList arguments = c.arguments;
        arguments.replaceInStrings(QStringLiteral("@"), dir.path());
        const CliRun run = generate(arguments);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("quor-touch-tool: generate: ")));
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.named))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("x.c")));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << "no temporary file left behind";
}

#ifndef _WIN32
// A write that fails half-way (here: the file-size limit, which holds even for root) leaves the
// existing output whole and no temporary file beside it.
TEST_F(GenerateCommand, AFailedWriteKeepsTheExistingOutput) {
    const QString output = path("keep.c");
    writeBytes(output, "previous content\n");
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1000;  // a program file is several kilobytes
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const CliRun run = generate({"--model", "QuorK3B", "--output", output});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(run.code, exitFailure);
    EXPECT_TRUE(run.err.contains(QStringLiteral("keep.c"))) << run.err.toStdString();
    EXPECT_EQ(readAll(output), QByteArray("previous content\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("keep.c")});
}
#endif

}  // namespace
}  // namespace quor
