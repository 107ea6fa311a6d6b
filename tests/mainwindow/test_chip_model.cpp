// The model switch: the window's state after each path, the frames it sends in order, and the
// behaviours of the boxes it ticks (run, or silenced by chipSwitching).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "keychart/key_chart.h"
#include "tests/mainwindow/main_window_support.h"

namespace quor {
namespace {

using test::chooseModel;
using test::Recorder;
using test::tick;
using test::untick;
using Trace = std::vector<std::string>;

// From the cases: k8 covers the 8-key K rows, k16 the 16-key K rows, r5a the 8-key R5 row and r5b
// the 12-key R5 row.
enum class Path { k8, k16, r5a, r5b };

// Holds the ComboBox1 row, its expected item text, the path, the chip code and key count the state
// must end with, and the one trace entry of the closing frame.
struct ModelCase {
    int row;
    const char* name;
    Path path;
    std::uint8_t chipCode;
    std::uint8_t keyCount;
    const char* closing;
};

// Lets gtest name a failing case by its model name rather than by raw bytes.
void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelSwitch : public ::testing::TestWithParam<ModelCase> {};

// Each case starts from the start state of a fresh window.
TEST_P(ModelSwitch, LeavesTheWindowInTheModelsStateAndSendsOnlyTheClosingCommand) {
    const ModelCase& c = GetParam();
    test::AppFixture fx;
    TForm1& f = fx.form1();
    SessionState& s = fx.state();
    f.keyChart().showKeyValue(3, 50);
    // Guards the table against the combo box's rows changing order.
    ASSERT_EQ(f.ComboBox1->itemText(c.row), c.name);

    // Built after the setup so that only the switch's own frames and pauses are traced.
    Recorder rec(fx);
    chooseModel(f, c.row);

    // A fresh window starts with keys 0..7 ticked, so no key box behaviour fires and the closing
    // frame is the only one sent.
    EXPECT_EQ(rec.trace(), Trace{c.closing});
    const auto frames = rec.frames();
    ASSERT_EQ(frames.size(), 1U);
    // Byte 5 is the bus address (0xAC at start) and byte 6 the supply code (5 at start), the same
    // bytes the chip settings tests check.
    EXPECT_EQ(frames[0][3], c.chipCode) << "closing frame carries the new chip code";
    EXPECT_EQ(frames[0][5], 0xAC);
    EXPECT_EQ(frames[0][6], 5);

    const bool k = c.path == Path::k8 || c.path == Path::k16;
    const bool k16 = c.path == Path::k16;
    EXPECT_EQ(s.chipCode, c.chipCode);
    EXPECT_EQ(s.keyCount, c.keyCount);
    EXPECT_EQ(s.r5qSelected, k ? 0 : 1);
    EXPECT_EQ(s.chipSwitching, 0);
    EXPECT_EQ(f.GroupBox(2)->isEnabled(), k);
    EXPECT_EQ(f.GroupBox(5)->isEnabled(), k);
    EXPECT_EQ(f.CheckBox(1)->isEnabled(), k);
    EXPECT_EQ(f.CheckBox(2)->isEnabled(), k);
    EXPECT_EQ(f.Button(6)->isEnabled(), k);
    // CheckBox4..7 are frequency boxes; on the R5 paths they are all disabled.
    for (int n = 4; n <= 7; ++n) EXPECT_EQ(f.CheckBox(n)->isEnabled(), k) << "CheckBox" << n;
    // The R5 paths tick CheckBox4 and relabel it "4MHZ"; the K paths tick CheckBox5 and label
    // CheckBox4 "1MHZ".
    EXPECT_EQ(f.CheckBox(4)->isChecked(), !k);
    EXPECT_EQ(f.CheckBox(5)->isChecked(), k);
    EXPECT_FALSE(f.CheckBox(6)->isChecked());
    EXPECT_FALSE(f.CheckBox(7)->isChecked());
    EXPECT_EQ(f.CheckBox(4)->text(), k ? "1MHZ" : "4MHZ");

    // CheckBox(12 + key) is a key's box and Edit(18 + key) its threshold; keys 0..7 stay ticked on
    // every path, with their boxes enabled only on K.
    for (int key = 0; key < 8; ++key) {
        EXPECT_TRUE(f.CheckBox(12 + key)->isChecked()) << "key " << key;
        EXPECT_EQ(f.CheckBox(12 + key)->isEnabled(), k) << "key " << key;
        EXPECT_TRUE(f.Edit(18 + key)->isEnabled()) << "key " << key;
    }
    // Only k16 enables the high key boxes. R5B ticks keys 8..13 but enables thresholds only for
    // 8..11, matching its 12 keys: key 12 is ticked with its threshold disabled.
    for (int key = 8; key < 16; ++key) {
        const bool ticked = k16 || (c.path == Path::r5b && key <= 13);
        EXPECT_EQ(f.CheckBox(12 + key)->isChecked(), ticked) << "key " << key;
        EXPECT_EQ(f.CheckBox(12 + key)->isEnabled(), k16) << "key " << key;
        const bool thresholdEnabled = k16 || (c.path == Path::r5b && key <= 11);
        EXPECT_EQ(f.Edit(18 + key)->isEnabled(), thresholdEnabled) << "key " << key;
    }
    // CheckBox(28 + pin) is a pin's GPIO box; every path leaves all sixteen unticked and disabled.
    for (int pin = 0; pin < 16; ++pin) {
        EXPECT_FALSE(f.CheckBox(28 + pin)->isChecked()) << "pin " << pin;
        EXPECT_FALSE(f.CheckBox(28 + pin)->isEnabled()) << "pin " << pin;
    }
    // The boxes of keys 8..15 change silently: the register images keep their start values.
    EXPECT_EQ(s.keyDisableHigh, 0xFF);
    EXPECT_EQ(s.registerImage[slot::keyDisableHigh], 0xFF);

    if (k) {
        // From the start value 0x11, k16 clears the 0x10 bit to give 0x01, while k8 keeps 0x11;
        // the reg21 image follows mconReg on both K paths.
        EXPECT_EQ(s.mconReg, c.path == Path::k8 ? 0x11 : 0x01);
        EXPECT_EQ(s.registerImage[slot::reg21], s.mconReg);
    } else {
        // On the R5 paths mconReg keeps its start value.
        EXPECT_EQ(s.mconReg, 0x11);
    }
    // Only the 8-key K models reset the bars.
    EXPECT_EQ(f.keyChart().barValue(3), c.path == Path::k8 ? 1 : 50);
    // Bar 12 was never shown, so it stays 0 unless the k8 path resets every bar to 1.
    EXPECT_EQ(f.keyChart().barValue(12), c.path == Path::k8 ? 1 : 0);
}

// Every row but QuorK2A closes with the 0xA5 command, the frame the supply choice also sends.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModelSwitch,
    ::testing::Values(ModelCase{0, "QuorK3A", Path::k8, 1, 8, "C.A5"},
                      ModelCase{1, "QuorK3B", Path::k16, 2, 16, "C.A5"},
                      ModelCase{2, "QuorR5A", Path::r5a, 3, 8, "C.A5"},
                      ModelCase{3, "QuorR5B", Path::r5b, 4, 12, "C.A5"},
                      ModelCase{4, "QuorK4A", Path::k8, 5, 8, "C.A5"},
                      ModelCase{5, "QuorK4B", Path::k16, 6, 16, "C.A5"},
                      // Same chip code and key count as QuorK4B; only the closing command differs.
                      ModelCase{6, "QuorK2A", Path::k16, 6, 16, "C.5C"}),
    [](const auto& info) { return std::string(info.param.name); });

// fx is declared first because f and s are initialised from it, and members are initialised in
// declaration order.
class ModelSwitchSequence : public ::testing::Test {
  protected:
    test::AppFixture fx;
    TForm1& f = fx.form1();
    SessionState& s = fx.state();
};

// At start no row is chosen and the placeholder names QuorK3A; an explicit switch to row 0 still
// changes the label "1MHz" to "1MHZ" and disables Edit26..33.
TEST_F(ModelSwitchSequence, StartStateDiffersFromAnExplicitSwitchToTheStartModel) {
    EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(f.ComboBox1->placeholderText(), "QuorK3A");
    EXPECT_EQ(s.chipCode, 1);
    EXPECT_EQ(s.keyCount, 8);
    EXPECT_EQ(s.mconReg, 0x11);
    EXPECT_EQ(f.CheckBox(4)->text(), "1MHz");
    for (int n = 26; n <= 33; ++n) EXPECT_TRUE(f.Edit(n)->isEnabled()) << "Edit" << n;
    chooseModel(f, 0);
    EXPECT_EQ(f.CheckBox(4)->text(), "1MHZ");
    for (int n = 26; n <= 33; ++n) EXPECT_FALSE(f.Edit(n)->isEnabled()) << "Edit" << n;
}

// Row -1 and row 7, one past the last of rows 0..6, are both ignored: no frame is sent and the
// state keeps its start values.
TEST_F(ModelSwitchSequence, NoRowChosenChangesNothing) {
    Recorder rec(fx);
    chooseModel(f, -1);
    Q_EMIT f.ComboBox1->activated(7);
    EXPECT_TRUE(rec.trace().empty());
    EXPECT_EQ(s.chipCode, 1);
    EXPECT_EQ(s.chipSwitching, 0);
    EXPECT_TRUE(f.GroupBox(2)->isEnabled());
}

// Bar 0 is raised to 90 on R5A; returning to K3A takes the k8 path, which resets all 16 bars to 1
// and re-enables the K-only controls.
TEST_F(ModelSwitchSequence, FromR5ABackToK3ARestoresTheKControls) {
    chooseModel(f, 2);
    f.keyChart().showKeyValue(0, 90);
    Recorder rec(fx);
    chooseModel(f, 0);
    EXPECT_EQ(rec.trace(), Trace{"C.A5"});
    EXPECT_EQ(s.r5qSelected, 0);
    EXPECT_EQ(s.chipCode, 1);
    for (int n = 12; n <= 19; ++n) EXPECT_TRUE(f.CheckBox(n)->isEnabled()) << "CheckBox" << n;
    EXPECT_TRUE(f.GroupBox(2)->isEnabled());
    EXPECT_TRUE(f.GroupBox(5)->isEnabled());
    EXPECT_TRUE(f.CheckBox(1)->isEnabled());
    EXPECT_TRUE(f.CheckBox(2)->isEnabled());
    EXPECT_TRUE(f.Button(6)->isEnabled());
    EXPECT_EQ(f.CheckBox(4)->text(), "1MHZ");
    EXPECT_TRUE(f.CheckBox(5)->isChecked());
    for (int k = 0; k < 16; ++k) EXPECT_EQ(f.keyChart().barValue(k), 1) << "key " << k;
}

// Ticking CheckBox7 makes mconReg 0x13; the switch to K3B ticks CheckBox5 on screen, yet k16 only
// clears 0x10, so mconReg becomes 0x03 and keeps the frequency bits.
TEST_F(ModelSwitchSequence, FrequencyBoxesShowTheDefaultButMconKeepsItsBits) {
    tick(f, 7);  // 125KHz
    ASSERT_EQ(s.mconReg & 0x03, 0x03);
    Recorder rec(fx);
    chooseModel(f, 1);
    EXPECT_EQ(rec.trace(), Trace{"C.A5"});
    EXPECT_TRUE(f.CheckBox(5)->isChecked());
    EXPECT_FALSE(f.CheckBox(7)->isChecked());
    EXPECT_EQ(s.mconReg, 0x03);
    EXPECT_EQ(s.registerImage[slot::reg21], 0x03);
}

// Re-ticking key 2 sends W23=00, a 100 ms pause and W21=11 before the closing frame, and all of
// them carry chip code 5, so the K path sets the new code before it ticks the boxes.
TEST_F(ModelSwitchSequence, KPathTicksAnUntickedLowKeyWithTheNewChipCode) {
    untick(f, 14);  // key 2 off on QuorK3A
    Recorder rec(fx);
    chooseModel(f, 4);  // QuorK4A
    EXPECT_EQ(rec.trace(), (Trace{"W23=00", "P100", "W21=11", "C.A5"}));
    for (const auto& frame : rec.frames()) EXPECT_EQ(frame[3], 5);
}

// On the R5 path the two writes of the re-ticked key still carry the old chip code 1; only the
// closing frame carries 3.
TEST_F(ModelSwitchSequence, R5PathTicksAnUntickedLowKeyWithThePreviousChipCode) {
    untick(f, 19);  // key 7 off on QuorK3A
    Recorder rec(fx);
    chooseModel(f, 2);  // QuorR5A
    EXPECT_EQ(rec.trace(), (Trace{"W23=00", "P100", "W21=11", "C.A5"}));
    const auto frames = rec.frames();
    ASSERT_EQ(frames.size(), 3U);
    EXPECT_EQ(frames[0][3], 1);
    EXPECT_EQ(frames[1][3], 1);
    EXPECT_EQ(frames[2][3], 3);
}

// Ticking CheckBox6 unticks CheckBox5 while chipSwitching is 0; the switch to K3B ticks it again
// while chipSwitching is 1, so the probe records {0, 1}.
TEST_F(ModelSwitchSequence, RunsTheTickedBoxesBehavioursWithChipSwitchingSet) {
    std::vector<int> seen;
    QObject probe;
    QObject::connect(f.CheckBox(5), &QCheckBox::toggled, &probe,
                     [&] { seen.push_back(s.chipSwitching); });
    tick(f, 6);
    chooseModel(f, 1);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

// Edit(34 + pin) and Edit(50 + pin) belong to pin boxes; pin 10 maps to CheckBox38, Edit44 and
// Edit60. The switch unticks and disables the box without counting it down, and leaves both edits
// enabled.
TEST_F(ModelSwitchSequence, GpioBoxesAreUntickedSilentlyAndTheirPinBoxesStayEnabled) {
    chooseModel(f, 5);  // QuorK4B
    untick(f, 22);      // key 10 off: pin 10 may serve as GPIO
    ASSERT_TRUE(f.CheckBox(38)->isEnabled());
    tick(f, 38);
    ASSERT_EQ(s.gpioPinCount, 1);
    ASSERT_TRUE(f.Edit(44)->isEnabled());
    Recorder rec(fx);
    chooseModel(f, 0);  // QuorK3A
    EXPECT_EQ(rec.trace(), Trace{"C.A5"});
    EXPECT_FALSE(f.CheckBox(38)->isChecked());
    EXPECT_FALSE(f.CheckBox(38)->isEnabled());
    EXPECT_EQ(s.gpioPinCount, 1);
    EXPECT_TRUE(f.Edit(44)->isEnabled());
    EXPECT_TRUE(f.Edit(60)->isEnabled());
    EXPECT_EQ(s.keyDisableHigh, 0xFF);
}

TEST_F(ModelSwitchSequence, SixteenKeyPathRelocksALowPinWithoutCountingItDown) {
    chooseModel(f, 1);  // QuorK3B: pins 0..7 may serve as GPIO
    untick(f, 12);
    tick(f, 28);
    ASSERT_EQ(s.gpioPinCount, 1);
    Recorder rec(fx);
    // QuorK4B ticks key 0 again. Its behaviour unticks the GPIO box, whose own behaviour is
    // silenced by the switch: the pin count stays, so the GPIO function bits are kept.
    chooseModel(f, 5);
    // Re-ticking key 0 here sends only W23=00 before the closing frame, with no pause or reg21
    // write in between.
    EXPECT_EQ(rec.trace(), (Trace{"W23=00", "C.A5"}));
    EXPECT_EQ(s.gpioPinCount, 1);
    // 0x01 from the k16 path plus the kept GPIO function bits 0x60.
    EXPECT_EQ(s.mconReg, 0x61);
    EXPECT_FALSE(f.CheckBox(28)->isChecked());
    EXPECT_FALSE(f.Edit(34)->isEnabled());
    EXPECT_FALSE(f.Edit(50)->isEnabled());
    // The relocked pin's edits are disabled, and Edit34 shows "  TP".
    EXPECT_EQ(f.Edit(34)->text(), "  TP");
}

}  // namespace
}  // namespace quor
