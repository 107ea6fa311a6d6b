// The main window's file actions on the whole application, with scripted dialogs in a temporary
// folder: saving project files, generating program files, importing either back into the windows
// and the kit, and what the user is told when a file cannot be read or written.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/tform1.h"
#include "recording/waveform_log.h"
#include "registers/core/compilable_program_file.h"
#include "registers/core/program_file.h"
#include "registers/tform2.h"
#include "tests/support/app_fixture.h"

// At global scope, next to QString, so that googletest's argument-dependent lookup finds it.
// Failed comparisons of QStrings then print their text in quotes.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace quor {
namespace {

using Image = std::array<std::uint8_t, 30>;

// One row per selectable model. code is what the session state holds, keyCount is how many
// thresholds its files carry, and r5 marks the family whose imports leave the bus address alone.
struct Model {
    std::uint8_t code;
    const char* name;  // selector text
    int keyCount;
    bool r5;
};

// Codes 1 to 6, the same range for which the generators give lines.
constexpr Model models[] = {
    {1, "QuorK3A", 8, false}, {2, "QuorK3B", 16, false}, {3, "QuorR5A", 8, true},
    {4, "QuorR5B", 12, true}, {5, "QuorK4A", 8, false},  {6, "QuorK4B", 16, false},
};

// Register slots compared after a round trip of a K-family file: every slot from 16 to 29.
constexpr std::array<int, 14> kSlots{16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
// Slots compared after an R5 round trip. Slots 19, 20 and 26 to 29 are not checked for that
// family.
constexpr std::array<int, 8> r5Slots{16, 17, 18, 21, 22, 23, 24, 25};

// The marker text lets a failed read show up as a mismatch instead of being taken for an empty
// file, which some tests expect.
std::string readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll().toStdString();
}

void writeText(const QString& path, const std::string& text) {
    // Binary mode keeps each "\r\n" exactly as given. encodeName gives the local 8-bit form of the
    // path that std::ofstream needs.
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    out << text;
}

class FileActionsTest : public ::testing::Test {
  protected:
    // Frames and message boxes left from starting the application are cleared, so each test sees
    // only what its own actions produce.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        fx.clearFrames();
        fx.boxes.shown.clear();  // the connection outcome
    }

    // Every file a test writes goes into the temporary folder, which is removed with the fixture.
    QString path(const QString& name) const { return dir.filePath(name); }
    SessionState& state() { return fx.state(); }
    TForm1& main() { return fx.form1(); }
    TForm2& regs() { return fx.form2(); }

    // Queues an accepted answer with the given file for the next dialog. Each action below opens
    // one dialog, so one answer is queued before each click.
    void confirmNext(const QString& file) { fx.dialogs.answers.push_back({true, file}); }
    void cancelNext() { fx.dialogs.answers.push_back({false, {}}); }
    // Buttons 2, 4 and 5 are save, import and generate.
    void save() { main().Button(2)->click(); }
    void import() { main().Button(4)->click(); }
    void generate() { main().Button(5)->click(); }

    // The byte at offset 4 of each sent frame, in sending order. at() throws if a frame is shorter
    // than five bytes.
    std::vector<std::uint8_t> commands() const {
        std::vector<std::uint8_t> out;
        for (const auto& f : fx.frames()) out.push_back(f.at(4));
        return out;
    }

    // Every slot different and none equal to what the tool starts with. Slot 17 keeps the
    // 500KHz bits and leaves the key-mode bit clear, so the import ticks no main-window box.
    static Image distinct(std::uint8_t seed) {
        // Slot s holds seed + 7·s + 0x40, wrapping at 256. For seed 1, slot 0 is 0x41, slot 1 is
        // 0x48 and slot 29 is 268 - 256 = 0x0C.
        Image image{};
        for (std::size_t s = 0; s < image.size(); ++s)
            image[s] = static_cast<std::uint8_t>(seed + 7 * s + 0x40);
        image[17] = 0x11;
        return image;
    }

    // Declared before fx, so the folder exists before the fixture is built and outlives it.
    QTemporaryDir dir;
    test::AppFixture fx;
};

// ---- Generate, then import: every model ---------------------------------------------------------

class RoundTrip : public FileActionsTest, public ::testing::WithParamInterface<Model> {};

// Generates a file for the model, overwrites the state with another model's values, then imports
// the file and checks what came back.
TEST_P(RoundTrip, ImportOfAGeneratedFileRestoresTheModelItsKeysAndItsRegisters) {
    const Model& m = GetParam();
    state().chipCode = m.code;
    state().busAddress = 0xAE;
    state().registerImage = distinct(m.code);
    // A copy is kept because the import overwrites registerImage.
    const Image generated = state().registerImage;
    const QString file = path(QStringLiteral("model.c"));
    confirmNext(file);
    generate();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(fx.frames().empty()) << "generating sends nothing";

    // Another model's values, as if the user had gone on working.
    state().chipCode = m.code == 1 ? 2 : 1;
    // 0xAC differs from the 0xAE written into the file, so the check below tells whether the
    // import set the address.
    state().busAddress = 0xAC;
    // Keys beyond the model's keyCount are expected to keep this 0x01 after the import.
    state().registerImage.fill(0x01);
    // Recorded before the import to show it sets the chip code without running the model switch
    // that would change these.
    const std::uint8_t keyCount = state().keyCount;
    const std::uint8_t r5Flag = state().r5qSelected;
    confirmNext(file);
    import();

    EXPECT_EQ(state().chipCode, m.code);
    EXPECT_EQ(main().ComboBox1->currentText(), QString::fromLatin1(m.name));
    EXPECT_EQ(state().busAddress, m.r5 ? 0xAC : 0xAE) << "only K files carry the address";
    EXPECT_EQ(state().keyCount, keyCount) << "the model switch does not run";
    EXPECT_EQ(state().r5qSelected, r5Flag);
    for (int key = 0; key < 16; ++key) {
        const auto k = static_cast<std::size_t>(key);
        // For the eight-key K3A, keys 0 to 7 come from the file and keys 8 to 15 stay 0x01.
        const std::uint8_t expected = key < m.keyCount ? generated[k] : 0x01;
        EXPECT_EQ(state().registerImage[k], expected) << "key " << key;
        if (key < m.keyCount) {
            // The threshold boxes start at Edit(18): key 0 is Edit(18) and key 15 is Edit(33). The
            // format gives, for example, "0CH" for 0x0C.
            EXPECT_EQ(main().Edit(18 + key)->text(),
                      QString::asprintf("%02XH", static_cast<unsigned>(expected)));
        }
    }
    Image registers = state().registerImage;
    for (int s : m.r5 ? std::span<const int>(r5Slots) : std::span<const int>(kSlots))
        EXPECT_EQ(registers[static_cast<std::size_t>(s)], generated[static_cast<std::size_t>(s)])
            << "slot " << s;

    // The register window and the sensitivity box show the family's slots.
    const int sensitivitySlot = m.r5 ? 17 : 16;
    // The two families swap slots 16 and 17 between the sensitivity box and the first register
    // row.
    const int mconSlot = m.r5 ? 16 : 17;
    auto hex = [&](int s) {
        return QString::asprintf("%02XH",
                                 static_cast<unsigned>(generated[static_cast<std::size_t>(s)]));
    };
    EXPECT_EQ(main().Edit(1)->text(), hex(sensitivitySlot));
    EXPECT_EQ(regs().Edit(1)->text(), hex(mconSlot));
    EXPECT_EQ(regs().Edit(2)->text(), hex(18));
    // Row r shows slot 18 + r. An R5 model checks rows up to 7 (slot 25); a K model checks up to
    // 11 (slot 29).
    for (int row = 3; row <= (m.r5 ? 7 : 11); ++row)
        EXPECT_EQ(regs().Edit(row)->text(), hex(18 + row)) << "row " << row;

    // The kit gets the whole configuration once, as it now stands.
    const auto frames = fx.frames();
    // The import sends exactly one frame. Its byte 4 is 0xAF, and bytes 7 to 36 are the 30 slots
    // in order, so the frame holds at least 37 bytes.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][4], 0xAF);
    for (std::size_t s = 0; s < 30; ++s) EXPECT_EQ(frames[0][7 + s], state().registerImage[s]);
}

// Each instance is named after the model's selector text, such as QuorK3A. googletest needs these
// names to be alphanumeric, and all six are.
INSTANTIATE_TEST_SUITE_P(Models, RoundTrip, ::testing::ValuesIn(models),
                         [](const auto& info) { return std::string(info.param.name); });

// Code 4 with the starting image: generate a file, then import that same file.
TEST_F(FileActionsTest, ImportOfAnR5FileAppliesTheR5LayoutAndDisablesTheKOnlyControls) {
    state().chipCode = 4;
    confirmNext(path(QStringLiteral("r5b.c")));
    generate();
    confirmNext(path(QStringLiteral("r5b.c")));
    import();

    // The label text is compared exactly, characters included.
    EXPECT_EQ(regs().Label(15)->text(), QStringLiteral("K1按键直通寄存器(KEYVALUEDA1)33H"));
    EXPECT_FALSE(regs().Edit(8)->isEnabled());
    EXPECT_FALSE(main().Button(6)->isEnabled());
    EXPECT_FALSE(main().CheckBox(1)->isEnabled());
    EXPECT_FALSE(main().CheckBox(2)->isEnabled());
    EXPECT_EQ(state().r5qSelected, 0);
}

// ---- Generating -------------------------------------------------------------------------------

TEST_F(FileActionsTest, GeneratingAtStartWritesTheK3AFileOfTheStartValues) {
    // The starting state, with no values changed, must give the golden K3A file byte for byte.
    const QString file = path(QStringLiteral("start.c"));
    confirmNext(file);
    const Image before = state().registerImage;
    generate();

    std::ifstream golden(QUOR_REGISTERS_GOLDEN_DIR "/QuorK3A.c", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(golden)), {});
    // Guards against a missing golden file, whose empty contents could otherwise match an empty
    // output.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readAll(file), expected);
    EXPECT_EQ(state().registerImage, before);

    // The last dialog request shows how generate asked for the file: as a save, with the model's
    // default name and the .c filter.
    const auto& request = fx.dialogs.requests.back();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.proposedName, QStringLiteral("QuorK3A.c"));
    EXPECT_EQ(request.filter, QStringLiteral("*.c||*.*"));
}

// The compilable C99 variant is a second file type of the same dialog; the default type, and
// a dialog that cannot offer types, still write the plain file.
TEST_F(FileActionsTest, TheSaveDialogOffersTheCompilableVariantAsASecondType) {
    state().chipCode = 4;
    state().registerImage = distinct(4);
    // The third field picks the file type by index: 1 is the extra compilable type and 0 is the
    // default plain type.
    fx.dialogs.answers.push_back({true, path(QStringLiteral("variant.c")), 1});
    generate();
    const auto& request = fx.dialogs.requests.back();
    EXPECT_EQ(request.filter, QStringLiteral("*.c||*.*"));
    ASSERT_EQ(request.moreTypes.size(), 1);
    EXPECT_TRUE(request.moreTypes[0].endsWith(QStringLiteral("(*.c)")));
    // The expected text is built from the state after generating, which generating leaves
    // unchanged.
    EXPECT_EQ(readAll(path(QStringLiteral("variant.c"))),
              registers::joinLinesCrLf(registers::compilableProgramFileLines(
                  4, state().busAddress, state().registerImage)));

    fx.dialogs.answers.push_back({true, path(QStringLiteral("plain.c")), 0});
    generate();
    EXPECT_EQ(readAll(path(QStringLiteral("plain.c"))),
              registers::joinLinesCrLf(
                  registers::programFileLines(4, state().busAddress, state().registerImage)));
}

// Two generations from the same state must write identical files and send nothing.
TEST_F(FileActionsTest, GeneratingTwiceGivesTheSameFileAndChangesNothing) {
    state().chipCode = 2;
    confirmNext(path(QStringLiteral("a.c")));
    generate();
    confirmNext(path(QStringLiteral("b.c")));
    generate();
    EXPECT_EQ(readAll(path(QStringLiteral("a.c"))), readAll(path(QStringLiteral("b.c"))));
    EXPECT_EQ(state().chipCode, 2);
    EXPECT_TRUE(fx.frames().empty());
}

// The lines are made before the dialog opens; cancelling only skips the write.
TEST_F(FileActionsTest, CancellingWritesNothing) {
    // The log is filled first, so the check below shows that generating replaced it even though
    // the dialog was cancelled.
    main().waveformLog().appendText("3B0057");
    cancelNext();
    generate();
    EXPECT_EQ(main().waveformLog().line(0),
              "/***********************************************************");
    cancelNext();
    save();
    // After a cancelled save, the log holds the 22 lines of the starting K3A project file.
    EXPECT_EQ(main().waveformLog().lineCount(), 22u);
    // Neither cancelled action left any file in the folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(main().Button(5)->isEnabled());
    EXPECT_TRUE(main().Button(2)->isEnabled());
}

TEST_F(FileActionsTest, LogHoldsTheLinesOfTheLastOperation) {
    WaveformLog& log = main().waveformLog();
    log.appendText("3B0057");
    confirmNext(path(QStringLiteral("k3a.c")));
    generate();
    ASSERT_GT(log.lineCount(), 20u);
    EXPECT_EQ(log.line(0), "/***********************************************************");
    EXPECT_EQ(log.line(15), "#define   PartAdd          0xac     //[]");

    confirmNext(path(QStringLiteral("k3a.txt")));
    save();
    EXPECT_EQ(log.lineCount(), 22u);
    EXPECT_EQ(log.line(0), "//QuorK3A Touch chip");

    // The import keeps only the lines it accepts, so memory follows them and not the file.
    const std::string address = "#define   PartAdd          0xae     //[]";
    // Mixed line endings: "\r\n" after the first two lines and "\n" after the last. Only the
    // address line is accepted, so the log ends with that single line.
    writeText(path(QStringLiteral("two.txt")), "first\r\n" + address + "\r\nsecond\n");
    confirmNext(path(QStringLiteral("two.txt")));
    import();
    ASSERT_EQ(log.lineCount(), 1u);
    EXPECT_EQ(log.line(0), address);
}

// ---- Saving -----------------------------------------------------------------------------------

TEST_F(FileActionsTest, SavingK3AWithThresholdsFourWritesKeyLinesAndTheAtLines) {
    const QString file = path(QStringLiteral("k3a.txt"));
    confirmNext(file);
    save();
    const std::string text = readAll(file);
    // rfind with position 0 can only match at the start, so this checks the file begins with the
    // comment line.
    EXPECT_EQ(text.rfind("//QuorK3A Touch chip\r\n", 0), 0u);
    for (int key = 0; key < 8; ++key)
        EXPECT_NE(text.find("\r\nK" + std::to_string(key) + "Sensing=04H\r\n"), std::string::npos);
    EXPECT_NE(
        text.find("\r\n@VuveZaruzArrySensing[8]={0x04,0x04,0x04,0x04,0x04,0x04,0x04,0x04};\r\n"),
        std::string::npos);
    // The file must end with "};\r\n", the end of its last array line.
    EXPECT_EQ(text.substr(text.size() - 4), "};\r\n");

    const auto& request = fx.dialogs.requests.back();
    EXPECT_EQ(request.proposedName, QStringLiteral("QuorK3A.txt"));
    EXPECT_EQ(request.filter, QStringLiteral("*.txt||*.*"));
}

// Saving an R5 model replaces whatever the chosen file held with an empty file, under the default
// name QuorR5A.txt.
TEST_F(FileActionsTest, SavingAnR5ModelReplacesTheChosenFileByAnEmptyOne) {
    const QString file = path(QStringLiteral("mine.txt"));
    writeText(file, "old contents\r\n");
    state().chipCode = 3;
    confirmNext(file);
    save();
    EXPECT_EQ(readAll(file), "");
    EXPECT_EQ(fx.dialogs.requests.back().proposedName, QStringLiteral("QuorR5A.txt"));
}

// One save dialog serves both actions: a model without a name of its own is offered the path
// chosen last in either, and a proposed name keeps the folder last chosen.
TEST_F(FileActionsTest, SaveAndGenerateShareTheDialogsLastPath) {
    const QString chosen = path(QStringLiteral("chosen.txt"));
    confirmNext(chosen);
    save();

    // Code 7 has no model of its own, so the dialog proposes the last full path chosen. Generating
    // then writes an empty file there.
    state().chipCode = 7;
    confirmNext(chosen);
    generate();
    EXPECT_EQ(fx.dialogs.requests.back().proposedName, chosen);
    EXPECT_EQ(readAll(chosen), "") << "no model, no lines";

    state().chipCode = 5;
    confirmNext(path(QStringLiteral("x.c")));
    generate();
    // A model with its own name gets that name inside the folder chosen last.
    EXPECT_EQ(fx.dialogs.requests.back().proposedName, path(QStringLiteral("QuorK4A.c")));

    state().chipCode = 7;
    cancelNext();
    save();
    // The generate dialog's choice of x.c is now the last path chosen, so the save dialog offers
    // it too.
    EXPECT_EQ(fx.dialogs.requests.back().proposedName, path(QStringLiteral("x.c")));
}

// ---- Importing project files ------------------------------------------------------------------

// A K3A project as the tool saves it (array lines behind "@") loads back into a fresh session:
// its eight thresholds and its registers, shown in the boxes and sent to the kit.
TEST_F(FileActionsTest, ASavedK3AProjectLoadsBackIntoAFreshSession) {
    const QString file = path(QStringLiteral("k3a.txt"));
    state().registerImage = distinct(3);
    const Image saved = state().registerImage;
    confirmNext(file);
    save();

    // A second fixture stands for a new session. It is cleared like in SetUp, so only the import's
    // frames and boxes remain.
    test::AppFixture fresh;
    fresh.clearFrames();
    fresh.boxes.shown.clear();  // the connection outcome
    const Image start = fresh.state().registerImage;
    fresh.dialogs.answers.push_back({true, file});
    fresh.form1().Button(4)->click();

    const Image& loaded = fresh.state().registerImage;
    for (std::size_t s = 0; s < loaded.size(); ++s) {
        // A K3A file restores thresholds 0 to 7 and registers 16 to 29. Slots 8 to 15 keep the
        // fresh session's values.
        const bool fromFile = s < 8 || s >= 16;
        EXPECT_EQ(loaded[s], fromFile ? saved[s] : start[s]) << "slot " << s;
    }
    EXPECT_EQ(fresh.state().chipCode, 1);
    for (int key = 0; key < 8; ++key) {
        EXPECT_EQ(fresh.form1().Edit(18 + key)->text(),
                  QString::asprintf("%02XH", unsigned(saved[static_cast<std::size_t>(key)])));
    }
    EXPECT_EQ(fresh.form1().Edit(1)->text(), QString::asprintf("%02XH", unsigned(saved[16])));
    EXPECT_EQ(fresh.form2().Edit(11)->text(), QString::asprintf("%02XH", unsigned(saved[29])));
    const auto frames = fresh.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][4], 0xAF);
    for (std::size_t s = 0; s < 30; ++s) EXPECT_EQ(frames[0][7 + s], loaded[s]) << "slot " << s;
    EXPECT_TRUE(fresh.boxes.shown.empty());
    const auto& request = fresh.dialogs.requests.back();
    EXPECT_FALSE(request.save);
    // The import's dialog is an open dialog with no filter.
    EXPECT_EQ(request.filter, QString());
}

// Spaces an editor left after a line's end, past the import's line limit, do not hide it.
TEST_F(FileActionsTest, AThresholdLinePaddedPastTheLineLimitStillLoads) {
    const std::string k3b =
        "VuveZaruzArrySensing[16]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,"
        "0x09,0x0A,0x0B,0x0C,0x0D,0x0E,0x0F,0x10};";
    // Ten thousand spaces follow the array on the same line, before its "\r\n".
    writeText(path(QStringLiteral("padded.txt")), k3b + std::string(10000, ' ') + "\r\n");
    confirmNext(path(QStringLiteral("padded.txt")));
    import();
    EXPECT_TRUE(fx.boxes.shown.empty());
    // The sixteen thresholds come out as 1 to 16, in order.
    for (std::size_t key = 0; key < 16; ++key) EXPECT_EQ(state().registerImage[key], key + 1);
    EXPECT_EQ(main().Edit(33)->text(), QStringLiteral("10H"));
}

// A K3B project imported while the session is on K3A: all 30 slots are replaced, but the chip code
// and the selector stay as they were.
TEST_F(FileActionsTest, ImportingAK3BProjectFileLoadsSixteenThresholdsAndKeepsTheModel) {
    const QString file = path(QStringLiteral("k3b.txt"));
    state().chipCode = 2;
    state().registerImage = distinct(5);
    const Image saved = state().registerImage;
    confirmNext(file);
    save();

    state().chipCode = 1;
    state().registerImage.fill(0);
    const QString selector = main().ComboBox1->currentText();
    confirmNext(file);
    import();

    EXPECT_EQ(state().registerImage, saved);
    EXPECT_EQ(state().chipCode, 1);
    EXPECT_EQ(main().ComboBox1->currentText(), selector);
    // Edit(33) is the box of key 15, which only a sixteen-key file fills.
    EXPECT_EQ(main().Edit(33)->text(), QString::asprintf("%02XH", unsigned(saved[15])));
}

TEST_F(FileActionsTest, ImportedMconTicksItsFrequencyAndMultiKeyBoxes) {
    const QString file = path(QStringLiteral("mcon.txt"));
    writeText(file,
              "VuveZaruzRegDat[14]={0x05,0x16,0x20,0x00,0xFF,0x00,0x08,0x02,0x02,0x10,0x10,0x04,"
              "0x00,0x00};\r\n");
    confirmNext(file);
    import();

    // With 0x16 as the second register value, only box 6 of boxes 4 to 7 is ticked, box 8 is clear
    // and box 11 is ticked.
    for (int n = 4; n <= 7; ++n) EXPECT_EQ(main().CheckBox(n)->isChecked(), n == 6) << n;
    EXPECT_FALSE(main().CheckBox(8)->isChecked());
    EXPECT_TRUE(main().CheckBox(11)->isChecked());
    // The sensitivity box shows the first value and the first register row shows the second.
    EXPECT_EQ(main().Edit(1)->text(), QStringLiteral("05H"));
    EXPECT_EQ(regs().Edit(1)->text(), QStringLiteral("16H"));
}

TEST_F(FileActionsTest, ImportedMconWithoutTheKeyModeBitLeavesTheKeyModeBoxes) {
    const QString file = path(QStringLiteral("mcon.txt"));
    writeText(file,
              "VuveZaruzRegDat[14]={0x05,0x13,0x20,0x00,0xFF,0x00,0x08,0x02,0x02,0x10,0x10,0x04,"
              "0x00,0x00};\r\n");
    confirmNext(file);
    import();

    // With 0x13 instead, only box 7 of boxes 4 to 7 is ticked, box 8 is ticked and box 11 is
    // clear.
    for (int n = 4; n <= 7; ++n) EXPECT_EQ(main().CheckBox(n)->isChecked(), n == 7) << n;
    EXPECT_TRUE(main().CheckBox(8)->isChecked());
    EXPECT_FALSE(main().CheckBox(11)->isChecked());
}

TEST_F(FileActionsTest, MalformedArrayLinesAreSkippedWhole) {
    const QString file = path(QStringLiteral("bad.txt"));
    // Three arrays are rejected: sixteen declared but three given, nine values under a count of 9,
    // and a register array of only two values.
    writeText(file,
              "VuveZaruzArrySensing[16]={0x10,0x11,0x12};\r\n"
              "VuveZaruzArrySensing[9]={0x10,0x11,0x12,0x13,0x14,0x15,0x16,0x17,0x18};\r\n"
              "VuveZaruzRegDat[14]={0x05,0x16};\r\n");
    const Image before = state().registerImage;
    confirmNext(file);
    import();
    EXPECT_EQ(state().registerImage, before);
    // Even with nothing loaded, the import still sends exactly one frame, and its byte 4 is 0xAF.
    EXPECT_EQ(commands(), (std::vector<std::uint8_t>{0xAF}));
}

// ---- Files that cannot be read or written -----------------------------------------------------

TEST_F(FileActionsTest, UnreadableImportPathIsReportedAndChangesNothing) {
    // A missing file and the folder itself must each give one error box naming the path. The
    // state, the frames and the import button are unchanged.
    for (const QString& bad : {path(QStringLiteral("missing.c")), dir.path()}) {
        fx.boxes.shown.clear();
        const Image before = state().registerImage;
        confirmNext(bad);
        import();
        ASSERT_EQ(fx.boxes.shown.size(), 1u) << bad.toStdString();
        EXPECT_EQ(fx.boxes.shown[0].icon, BoxIcon::error);
        EXPECT_TRUE(fx.boxes.shown[0].text.contains(bad));
        EXPECT_EQ(state().registerImage, before);
        EXPECT_TRUE(fx.frames().empty());
        EXPECT_TRUE(main().Button(4)->isEnabled());
    }
}

TEST_F(FileActionsTest, UnwritablePathIsReportedAndLeavesFilesUntouched) {
    // None of the folders on this path exist, so the write cannot open the file.
    const QString inMissingFolder = path(QStringLiteral("no/such/folder/out.c"));
    confirmNext(inMissingFolder);
    generate();
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].icon, BoxIcon::error);
    EXPECT_TRUE(fx.boxes.shown[0].text.contains(inMissingFolder));
    EXPECT_FALSE(QFile::exists(inMissingFolder));

    // A folder in the way of the target: it and its contents stay as they were.
    const QString folder = path(QStringLiteral("taken.txt"));
    // A folder sits where the save target should be, with one file inside.
    ASSERT_TRUE(QDir().mkdir(folder));
    writeText(folder + QStringLiteral("/inside"), "kept");
    confirmNext(folder);
    save();
    ASSERT_EQ(fx.boxes.shown.size(), 2u);
    EXPECT_TRUE(fx.boxes.shown[1].text.contains(folder));
    EXPECT_EQ(readAll(folder + QStringLiteral("/inside")), "kept");
    // Hidden entries are listed too, so a leftover temporary file of any name would be seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("taken.txt")})
        << "no temporary file left behind";
    EXPECT_TRUE(main().Button(2)->isEnabled());
    EXPECT_TRUE(main().Button(5)->isEnabled());
}

#ifndef _WIN32
// A device that never ends and a pipe are refused before a byte is read.
TEST_F(FileActionsTest, ImportRefusesWhatIsNotARegularFile) {
    const QString pipe = path(QStringLiteral("pipe.c"));
    // Opening a FIFO for reading blocks until a writer opens it, so reading it without a check
    // first would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // /dev/zero gives bytes without end, and the pipe has no writer. Both must be refused with an
    // error box naming the path.
    for (const QString& device : {QStringLiteral("/dev/zero"), pipe}) {
        fx.boxes.shown.clear();
        const Image before = state().registerImage;
        confirmNext(device);
        import();
        ASSERT_EQ(fx.boxes.shown.size(), 1u) << device.toStdString();
        EXPECT_EQ(fx.boxes.shown[0].icon, BoxIcon::error);
        EXPECT_TRUE(fx.boxes.shown[0].text.contains(device));
        EXPECT_TRUE(fx.boxes.shown[0].text.contains(QStringLiteral("这不是普通文件")));
        EXPECT_EQ(state().registerImage, before);
        EXPECT_TRUE(fx.frames().empty());
    }
}
#endif

// A file of a million empty lines and one line of a megabyte around a threshold line: the
// threshold line loads and the import holds nothing of the rest.
TEST_F(FileActionsTest, ImportMemoryFollowsTheAcceptedLinesOnly) {
    const std::string k3b =
        "VuveZaruzArrySensing[16]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,"
        "0x09,0x0A,0x0B,0x0C,0x0D,0x0E,0x0F,0x10};";
    // A million empty lines, then a 1 MiB line of "[", then the threshold line, then a million
    // lone "\r" characters.
    std::string content(1000000, '\n');
    content += std::string(1 << 20, '[') + "\r\n" + k3b + "\r\n" + std::string(1000000, '\r');
    writeText(path(QStringLiteral("big.txt")), content);
    confirmNext(path(QStringLiteral("big.txt")));
    import();
    EXPECT_TRUE(fx.boxes.shown.empty());
    EXPECT_EQ(state().registerImage[15], 0x10);
    WaveformLog& log = main().waveformLog();
    ASSERT_EQ(log.lineCount(), 1u);
    EXPECT_EQ(log.line(0), k3b);
    // Only the one accepted line stays in the log, well under 4096 bytes, however large the file
    // was.
    EXPECT_LT(log.memoryBytes(), 4096u);
}

// Saving or generating over a read-only file is refused, as an editor would; the file stays.
TEST_F(FileActionsTest, ReadOnlyFileIsNotReplaced) {
    const QString file = path(QStringLiteral("kept.c"));
    writeText(file, "old");
    // Owner and group may only read, so both actions must refuse the file and keep its "old"
    // content.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    // Button 5 generates and button 2 saves. Each gets a fresh error count.
    for (int button : {5, 2}) {  // generate, save
        fx.boxes.shown.clear();
        confirmNext(file);
        main().Button(button)->click();
        ASSERT_EQ(fx.boxes.shown.size(), 1u);
        EXPECT_EQ(fx.boxes.shown[0].icon, BoxIcon::error);
        EXPECT_TRUE(fx.boxes.shown[0].text.contains(QStringLiteral("read-only")));
        EXPECT_EQ(readAll(file), "old");
    }
}

// ---- Buttons while an action runs -------------------------------------------------------------

TEST_F(FileActionsTest, EachActionDisablesItsButtonWhileItsDialogIsOpen) {
    // Stands in for the file dialogs. When a dialog opens, it records whether the watched button
    // is enabled, then answers as a cancel.
    struct WatchingDialogs : FileDialogs {
        QPushButton* watched = nullptr;
        std::vector<bool> enabledWhileOpen;
        bool runSave(QString&, const QString&) override { return note(); }
        bool runOpen(QString&, const QString&) override { return note(); }
        bool note() {
            enabledWhileOpen.push_back(watched->isEnabled());
            return false;
        }
    } watching;
    fx.platform.dialogs = &watching;
    for (int button : {2, 4, 5}) {
        watching.watched = main().Button(button);
        main().Button(button)->click();
        // Once the dialog has returned, each button is enabled again.
        EXPECT_TRUE(main().Button(button)->isEnabled()) << "Button" << button;
    }
    EXPECT_EQ(watching.enabledWhileOpen, (std::vector<bool>{false, false, false}));
    // Points the platform back at the fixture's dialogs, because watching is a local that ends
    // with this test.
    fx.platform.dialogs = &fx.dialogs;
}

// ---- What the status line says ------------------------------------------------------------------

namespace status {

// One status-line case: the model to set, the action to run, the file to choose, optional content
// written there first, and the phrases the line must contain.
struct Case {
    const char* name;
    std::uint8_t chipCode;
    char action;          // 'g' generate, 'c' generate compilable, 's' save, 'i' import
    const char* file;     // the chosen file, in the scratch folder (or a missing folder)
    std::string content;  // written there first for an import
    std::vector<const char*> says;
};

// A K3B program file: sixteen thresholds, fourteen register values, its model, address 0xAE.
std::string k3bProgramFile() {
    // Slot s holds s, so slot 0 is 0x00 and slot 29 is 0x1D.
    Image image{};
    for (std::size_t s = 0; s < image.size(); ++s) image[s] = static_cast<std::uint8_t>(s);
    // The file carries address 0xAE. The status case expects 57H, which is 0xAE shifted right by
    // one bit.
    return registers::joinLinesCrLf(registers::programFileLines(2, 0xAE, image));
}

// A comment and key lines: nothing the import reads.
const std::string keyLinesOnly = "//QuorK3A Touch chip\r\nK0Sensing=09H\r\nK1Sensing=08H\r\n";

}  // namespace status

// Each action says in one line what it wrote or read, and where; an import that loads nothing
// says so, and a failure says what was not done.
TEST_F(FileActionsTest, StatusLineSaysWhatEachActionWroteOrRead) {
    using status::Case;
    // Cases run in order in the same session, so each one starts from the state the previous case
    // left.
    const Case cases[] = {
        {"program file", 1, 'g', "k3a.c", {}, {"已写入程序文件"}},
        {"compilable program file", 4, 'c', "r5b.c", {}, {"已写入可编译的 C99 程序文件"}},
        {"K3A project", 1, 's', "k3a.txt", {}, {"已写入项目文件"}},
        {"empty R5A project", 3, 's', "r5a.txt", {}, {"已写入项目文件", "文件为空"}},
        {"K3B program file",
         1,
         'i',
         "k3b.c",
         status::k3bProgramFile(),
         {"已从", "16 个门槛值", "14 个寄存器值", "型号 QuorK3B", "器件地址 57H"}},
        {"key lines only, nothing for the import",
         1,
         'i',
         "keys.txt",
         status::keyLinesOnly,
         {"什么也没有载入"}},
        {"missing file", 1, 'i', "missing.c", {}, {"未能读取"}},
        {"missing folder", 1, 'g', "no/such/folder/out.c", {}, {"未能写入"}},
    };
    // The status label is found by its object name. If no label has that name, the test stops
    // here.
    QLabel* line = main().findChild<QLabel*>(QStringLiteral("mainStatusLine"));
    ASSERT_NE(line, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.file));
        if (!c.content.empty()) writeText(file, c.content);
        state().chipCode = c.chipCode;
        // The third field picks the compilable type only for action 'c'.
        fx.dialogs.answers.push_back({true, file, c.action == 'c' ? 1 : 0});
        if (c.action == 's')
            save();
        else if (c.action == 'i')
            import();
        else
            generate();
        // The line must be shown, hold one line of text only and include the chosen path.
        EXPECT_TRUE(line->isVisibleTo(&main()));
        EXPECT_FALSE(line->text().contains(QLatin1Char('\n')));
        EXPECT_TRUE(line->text().contains(file)) << line->text().toStdString();
        for (const char* words : c.says)
            EXPECT_TRUE(line->text().contains(QString::fromUtf8(words)))
                << words << " in " << line->text().toStdString();
    }

    // A cancelled dialog did nothing, and the line still tells the last thing that was done.
    const QString before = line->text();
    // The cancelled generate leaves the line exactly as the last case set it.
    cancelNext();
    generate();
    EXPECT_EQ(line->text(), before);
}

}  // namespace
}  // namespace quor
