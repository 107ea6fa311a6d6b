// Settings of the whole chip: bus address, supply, sensitivity, scan frequency and key mode, with
// the register each writes on either family.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "tests/mainwindow/main_window_support.h"

namespace quor {
namespace {

using test::chooseModel;
using test::Recorder;
using test::tick;
using test::untick;
using Trace = std::vector<std::string>;

// ComboBox1 rows for QuorK3A and QuorR5A, one model of each family.
constexpr int rowK3A = 0;
constexpr int rowR5A = 2;

// fx is declared before f and s because both are initialised from it.
class ChipSettings : public ::testing::Test {
  protected:
    test::AppFixture fx;
    TForm1& f = fx.form1();
    SessionState& s = fx.state();
};

// Sensitivity 2 starts in the reg20 image and mconReg 0x11 in the reg21 image; CheckBox5
// (frequency) and CheckBox8 (single-key mode) start ticked.
TEST_F(ChipSettings, StartValues) {
    EXPECT_EQ(s.busAddress, 0xAC);
    EXPECT_TRUE(f.CheckBox(1)->isChecked());
    EXPECT_FALSE(f.CheckBox(2)->isChecked());
    EXPECT_EQ(s.supplyCode, 5);
    EXPECT_EQ(s.sensitivity, 2);
    EXPECT_EQ(s.registerImage[slot::reg20], 2);
    EXPECT_EQ(s.mconReg, 0x11);
    EXPECT_EQ(s.registerImage[slot::reg21], 0x11);
    EXPECT_TRUE(f.CheckBox(5)->isChecked());
    EXPECT_TRUE(f.CheckBox(8)->isChecked());
    EXPECT_FALSE(f.CheckBox(11)->isChecked());
}

// CheckBox1 and CheckBox2 pick 0xAC or 0xAE; a pick only changes busAddress, and the BitBtn1 click
// shows that the next frame carries the new address in byte 5.
TEST_F(ChipSettings, AddressBoxSendsNothingAndTheNextFrameCarriesIt) {
    Recorder rec(fx);
    tick(f, 2);
    EXPECT_FALSE(f.CheckBox(1)->isChecked());
    EXPECT_EQ(s.busAddress, 0xAE);
    EXPECT_TRUE(rec.trace().empty());
    f.BitBtn1->click();
    ASSERT_EQ(rec.frames().size(), 1U);
    EXPECT_EQ(rec.frames()[0][5], 0xAE);
    // Unticking keeps the address in force.
    untick(f, 2);
    EXPECT_EQ(s.busAddress, 0xAE);
    tick(f, 1);
    EXPECT_EQ(s.busAddress, 0xAC);
    EXPECT_FALSE(f.CheckBox(2)->isChecked());
}

// On an R5 model ticking CheckBox2 is ignored: the address stays 0xAC and CheckBox1 stays ticked.
TEST_F(ChipSettings, AddressBoxDoesNothingOnR5Models) {
    chooseModel(f, rowR5A);
    tick(f, 2);
    EXPECT_EQ(s.busAddress, 0xAC);
    EXPECT_TRUE(f.CheckBox(1)->isChecked());
}

// Row 1 gives code 3, row 2 gives 0, row 0 gives 5, and out-of-range row 9 also gives 0; each
// choice sends one 0xA5 frame with the code in byte 6, four frames in all.
TEST_F(ChipSettings, SupplyChoiceSendsTheReadbackWithTheNewCode) {
    Recorder rec(fx);
    for (auto [row, code] : {std::pair{1, 3}, std::pair{2, 0}, std::pair{9, 0}, std::pair{0, 5}}) {
        Q_EMIT f.ComboBox2->activated(row);
        EXPECT_EQ(s.supplyCode, code) << "row " << row;
        ASSERT_FALSE(rec.frames().empty());
        EXPECT_EQ(rec.frames().back()[4], 0xA5);
        EXPECT_EQ(rec.frames().back()[6], code);
    }
    EXPECT_EQ(rec.frames().size(), 4U);
}

// Holds the model row, the starting sensitivity, the button (plus means BitBtn1), the expected
// result, its trace entry and the register image slot it lands in.
struct SensitivityCase {
    int model;
    std::uint8_t start;
    bool plus;
    std::uint8_t result;
    const char* write;
    int slot;
};

void PrintTo(const SensitivityCase& c, std::ostream* os) {
    *os << (c.model == rowK3A ? "K " : "R5 ") << int(c.start) << (c.plus ? " +" : " -");
}

class Sensitivity : public ChipSettings, public ::testing::WithParamInterface<SensitivityCase> {};

// Values stay in 1..255: 255 + 1 wraps to 1, 1 - 1 and 0 - 1 wrap to 255, and 0 + 1 gives 1; K
// models write register 0x20 and R5 models write 0x21.
TEST_P(Sensitivity, StepsWithWrapAroundAndWritesTheFamilysRegister) {
    const SensitivityCase& c = GetParam();
    chooseModel(f, c.model);
    s.sensitivity = c.start;
    Recorder rec(fx);
    (c.plus ? f.BitBtn1 : f.BitBtn2)->click();
    EXPECT_EQ(s.sensitivity, c.result);
    EXPECT_EQ(f.Edit(1)->text(), QString::number(c.result));
    EXPECT_EQ(s.registerImage[static_cast<std::size_t>(c.slot)], c.result);
    EXPECT_EQ(rec.trace(), Trace{c.write});
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Sensitivity,
    ::testing::Values(SensitivityCase{rowK3A, 2, true, 3, "W20=03", slot::reg20},
                      SensitivityCase{rowK3A, 255, true, 1, "W20=01", slot::reg20},
                      SensitivityCase{rowK3A, 1, false, 255, "W20=FF", slot::reg20},
                      SensitivityCase{rowK3A, 0, false, 255, "W20=FF", slot::reg20},
                      SensitivityCase{rowK3A, 0, true, 1, "W20=01", slot::reg20},
                      SensitivityCase{rowR5A, 2, true, 3, "W21=03", slot::reg21},
                      SensitivityCase{rowR5A, 255, true, 1, "W21=01", slot::reg21},
                      SensitivityCase{rowR5A, 1, false, 255, "W21=FF", slot::reg21}));

// CheckBox3..7 act as one choice: CheckBox4 gives 0x10, CheckBox5 0x11, CheckBox6 0x12 and
// CheckBox7 0x13; each tick writes reg21 once and unticks the other four.
TEST_F(ChipSettings, FrequencyBoxWritesMconOnceAndUnticksTheOthers) {
    {
        Recorder rec(fx);
        tick(f, 6);  // 250KHz
        EXPECT_EQ(s.mconReg, 0x12);
        EXPECT_EQ(s.registerImage[slot::reg21], 0x12);
        EXPECT_EQ(rec.trace(), Trace{"W21=12"});
        EXPECT_FALSE(f.CheckBox(5)->isChecked());
    }
    for (auto [box, code] : {std::pair{4, 0x10}, std::pair{7, 0x13}, std::pair{5, 0x11}}) {
        tick(f, box);
        EXPECT_EQ(s.mconReg, code) << "CheckBox" << box;
        for (int n = 3; n <= 7; ++n) EXPECT_EQ(f.CheckBox(n)->isChecked(), n == box) << n;
    }
    // Unticking by hand leaves the choice in force and writes nothing.
    Recorder rec(fx);
    untick(f, 5);
    EXPECT_EQ(s.mconReg, 0x11);
    EXPECT_TRUE(rec.trace().empty());
}

// With chipSwitching set, ticking CheckBox6 is ignored, but CheckBox3 still sets 0x10, unticks
// CheckBox6 and writes once; chipSwitching is cleared again at the end of the test.
TEST_F(ChipSettings, OnlyTheHiddenFrequencyBoxIgnoresChipSwitching) {
    s.chipSwitching = 1;
    Recorder rec(fx);
    tick(f, 6);
    EXPECT_EQ(s.mconReg, 0x11);
    tick(f, 3);
    EXPECT_EQ(s.mconReg, 0x10);
    EXPECT_FALSE(f.CheckBox(6)->isChecked());
    EXPECT_EQ(rec.trace(), Trace{"W21=10"});
    s.chipSwitching = 0;
}

// mcon is the expected mconReg, write the trace entry expected twice, and slot the register image
// that must hold mcon.
struct KeyModeCase {
    int model;
    int box;    // the box the user clicks
    bool tick;  // tick or untick it
    std::uint8_t mcon;
    const char* write;
    int slot;
};

void PrintTo(const KeyModeCase& c, std::ostream* os) {
    *os << (c.model == rowK3A ? "K " : "R5 ") << (c.tick ? "tick CheckBox" : "untick CheckBox")
        << c.box;
}

class KeyMode : public ChipSettings, public ::testing::WithParamInterface<KeyModeCase> {};

// The multi-key bit is 0x04 on K and 0x02 on R5, so multi-key mode gives 0x11 | 0x04 = 0x15 on K
// and 0x13 on R5. K writes register 0x21 and R5 writes 0x20, each twice per click.
TEST_P(KeyMode, OneClickWritesTheFamilysMconRegisterTwice) {
    const KeyModeCase& c = GetParam();
    chooseModel(f, c.model);
    const bool multi = c.mcon & (c.model == rowK3A ? 0x04 : 0x02);
    // Single-key mode is in force from start-up; ticking 单键模式 or unticking 多键模式 starts
    // from multi-key mode.
    if ((c.box == 8 && c.tick) || (c.box == 11 && !c.tick)) tick(f, 11);
    Recorder rec(fx);
    tick(f, c.box, c.tick);
    EXPECT_EQ(s.mconReg, c.mcon);
    EXPECT_EQ(s.registerImage[static_cast<std::size_t>(c.slot)], c.mcon);
    EXPECT_EQ(rec.trace(), (Trace{c.write, c.write}));
    // CheckBox11 (multi-key) and CheckBox8 (single-key) always end in opposite states, following
    // the mode bit.
    EXPECT_EQ(f.CheckBox(11)->isChecked(), multi);
    EXPECT_EQ(f.CheckBox(8)->isChecked(), !multi);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, KeyMode,
    ::testing::Values(KeyModeCase{rowK3A, 11, true, 0x15, "W21=15", slot::reg21},
                      KeyModeCase{rowK3A, 8, false, 0x15, "W21=15", slot::reg21},
                      KeyModeCase{rowK3A, 8, true, 0x11, "W21=11", slot::reg21},
                      KeyModeCase{rowK3A, 11, false, 0x11, "W21=11", slot::reg21},
                      KeyModeCase{rowR5A, 11, true, 0x13, "W20=13", slot::reg20},
                      KeyModeCase{rowR5A, 11, false, 0x11, "W20=11", slot::reg20},
                      KeyModeCase{rowR5A, 8, false, 0x13, "W20=13", slot::reg20}));

}  // namespace
}  // namespace quor
