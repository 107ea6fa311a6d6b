// Threshold boxes (typing, Enter and leaving the box) and touch-enable boxes with their GPIO
// side effects and the pause before the GPIO function bits are cleared.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <algorithm>

#include "keychart/key_chart.h"
#include "tests/mainwindow/main_window_support.h"
#include "ui/box_colour.h"

namespace quor {
namespace {

using test::chooseModel;
using test::Recorder;
using test::tick;
using test::untick;
using Trace = std::vector<std::string>;

// Returns the height of the graph's first point, or -1 when the graph holds no points, so an empty
// marker series can't pass for a marker drawn at some height.
double markerHeight(const QCPGraph* graph) {
    return graph->data()->isEmpty() ? -1 : graph->data()->constBegin()->value;
}

// Sends a tab-reason FocusOut straight to the box, so its leave handling runs without moving real
// focus and without the window being shown.
void leave(QWidget* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// Types key by key instead of calling setText, so the box gets real key presses and marks its edit
// pending; LeavingCommitsOnlyAfterTyping shows setText alone commits nothing on leaving.
void typeInto(SignallingLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
}

// One AppFixture serves the whole suite, so state carries from test to test; the tests work on
// different keys' boxes (keys 0, 1, 2, 3 and 15).
class Thresholds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { fx_ = std::make_unique<test::AppFixture>(); }
    static void TearDownTestSuite() { fx_.reset(); }
    static TForm1& form() { return fx_->form1(); }
    static SessionState& state() { return fx_->state(); }
    static inline std::unique_ptr<test::AppFixture> fx_;
};

// The threshold boxes are Edit(18) to Edit(33), key k at Edit(18 + k); each opens as "04H" with 4
// stored.
TEST_F(Thresholds, StartWithFourEverywhere) {
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(form().Edit(18 + k)->text(), "04H") << "key " << k;
        EXPECT_EQ(state().keyThreshold(k), 4) << "key " << k;
    }
}

// Typed text, the decimal text the box shows after Enter, the stored low byte, and the red and
// blue marker heights; the redrawn cases put them at eight and six times the value, so 12 gives 96
// and 72.
struct CommitCase {
    const char* typed;
    const char* shown;
    std::uint8_t stored;
    std::optional<double> red;  // nullopt: the markers stay where they were
    double blue;
};

// Names each case in gtest output by its typed text.
void PrintTo(const CommitCase& c, std::ostream* os) {
    *os << '"' << c.typed << '"';
}

class ThresholdCommit : public Thresholds, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(ThresholdCommit, EnterShowsDecimalStoresLowByteAndWritesTheKeysRegister) {
    const CommitCase& c = GetParam();
    const int key = 3;
    SignallingLineEdit* box = form().Edit(21);
    // Markers drawn for 10 first, so a case that doesn't redraw leaves them at 80 and 60 (10 x 8
    // and 10 x 6), the values checked through value_or.
    form().keyChart().drawThresholdMarkers(key, 10);
    typeInto(box, QString::fromLatin1(c.typed));
    // Recording starts after the typing, so the trace holds only what Enter writes.
    Recorder rec(*fx_);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), c.shown);
    EXPECT_EQ(state().keyThreshold(key), c.stored);
    // Register number is the key, the value its stored byte in two hex digits: key 3 storing 44
    // gives "W03=2C".
    char write[16];
    std::snprintf(write, sizeof write, "W03=%02X", c.stored);
    EXPECT_EQ(rec.trace(), Trace{write});
    EXPECT_EQ(state().thresholdEditPending[key], 0);
    const KeyChart& chart = form().keyChart();
    EXPECT_EQ(markerHeight(chart.thresholdSeries(key)), c.red.value_or(80));
    EXPECT_EQ(markerHeight(chart.releaseSeries(key)), c.red ? c.blue : 60);
}

// "300" shows 300 but stores 44 (300 - 256); "4294967295" wraps to -1 in the 32-bit parser, so the
// box shows "-1", stores 0xFF and the markers go to -8 and -6.
INSTANTIATE_TEST_SUITE_P(Texts, ThresholdCommit,
                         ::testing::Values(CommitCase{"0CH", "12", 12, 96, 72},
                                           CommitCase{"1AH", "26", 26, std::nullopt, 0},
                                           CommitCase{"12A", "202", 202, std::nullopt, 0},
                                           CommitCase{"0x1F", "31", 31, std::nullopt, 0},
                                           CommitCase{"20 55H", "32", 32, std::nullopt, 0},
                                           CommitCase{"3", "3", 3, 24, 18},
                                           CommitCase{"24", "24", 24, 192, 144},
                                           CommitCase{"300", "300", 44, std::nullopt, 0},
                                           CommitCase{"4294967295", "-1", 255, -8, -6},
                                           CommitCase{"xyz", "0", 0, std::nullopt, 0}));

// setText alone leaves nothing pending, so leaving writes nothing; typing "9" then leaving writes
// once, and a second leave writes nothing because the first commit cleared the pending flag.
TEST_F(Thresholds, LeavingCommitsOnlyAfterTyping) {
    SignallingLineEdit* box = form().Edit(20);  // key 2
    box->setText(QStringLiteral("07H"));
    Recorder rec(*fx_);
    leave(box);
    EXPECT_TRUE(rec.trace().empty());
    EXPECT_EQ(box->text(), "07H");

    typeInto(box, QStringLiteral("9"));
    leave(box);
    EXPECT_EQ(rec.trace(), Trace{"W02=09"});
    EXPECT_EQ(box->text(), "9");
    leave(box);
    EXPECT_EQ(rec.trace().size(), 1U);
}

// Enter commits even when nothing changed since the last commit; Return and the keypad's Enter
// both do, and leaving afterwards adds nothing; "0AH" ends shown as "10".
TEST_F(Thresholds, EnterTwiceCommitsTwiceAndLeavingAfterEnterNothingMore) {
    SignallingLineEdit* box = form().Edit(33);  // key 15
    typeInto(box, QStringLiteral("0AH"));
    Recorder rec(*fx_);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Enter);
    leave(box);
    EXPECT_EQ(rec.trace(), (Trace{"W0F=0A", "W0F=0A"}));
    EXPECT_EQ(box->text(), "10");
}

// Arrow and Home keys leave the edit pending (flag 1) without writing; only leaving then writes
// key 0's value.
TEST_F(Thresholds, OtherKeyReleasesDoNotCommit) {
    SignallingLineEdit* box = form().Edit(18);
    typeInto(box, QStringLiteral("5"));
    Recorder rec(*fx_);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_TRUE(rec.trace().empty());
    EXPECT_EQ(state().thresholdEditPending[0], 1);
    leave(box);
    EXPECT_EQ(rec.trace(), Trace{"W00=05"});
}

// Deleting the one character leaves empty text, which parses to no value: Enter writes nothing and
// keeps key 1's threshold, yet still clears the flag.
TEST_F(Thresholds, EmptyBoxCommitsNothingButClearsThePendingFlag) {
    SignallingLineEdit* box = form().Edit(19);
    typeInto(box, QStringLiteral("1"));
    QTest::keyClick(box, Qt::Key_Backspace);
    ASSERT_TRUE(box->text().isEmpty());
    const std::uint8_t before = state().keyThreshold(1);
    Recorder rec(*fx_);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(rec.trace().empty());
    EXPECT_EQ(state().thresholdEditPending[1], 0);
    EXPECT_EQ(state().keyThreshold(1), before);
}

// A fresh AppFixture per test, because these tests change the model, both disable banks and the
// GPIO pins.
class TouchEnable : public ::testing::Test {
  protected:
    test::AppFixture fx;
    TForm1& f = fx.form1();
    SessionState& s = fx.state();
};

// Sixteen 100 pauses at start-up, one per key ticked; afterwards only keys 0 to 7 (CheckBox 12 to
// 19) stay ticked and enabled, with the high bank's disable byte at 0xFF.
TEST_F(TouchEnable, StartUpTicksAllSixteenThenLocksTheHighBank) {
    EXPECT_EQ(std::count(fx.pause.pauses.begin(), fx.pause.pauses.end(), 100), 16);
    EXPECT_EQ(s.keyDisableLow, 0x00);
    EXPECT_EQ(s.registerImage[slot::keyDisableLow], 0x00);
    EXPECT_EQ(s.keyDisableHigh, 0xFF);
    EXPECT_EQ(s.registerImage[slot::keyDisableHigh], 0xFF);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(f.CheckBox(12 + k)->isChecked(), k < 8) << "key " << k;
        EXPECT_EQ(f.CheckBox(12 + k)->isEnabled(), k < 8) << "key " << k;
        EXPECT_EQ(f.Edit(34 + k)->text(), "  TP");
        EXPECT_EQ(f.Edit(50 + k)->text(), "  0");
    }
}

// Unticking key 3 sets bit 3 (0x08) in register 23; ticking clears it, then pauses 100 and writes
// 0x11 to register 21; CheckBox(28 + k) is key k's GPIO box.
TEST_F(TouchEnable, OffWritesTheBitAndOnPausesBeforeClearingTheGpioBits) {
    Recorder rec(fx);
    untick(f, 15);  // key 3
    EXPECT_EQ(s.keyDisableLow, 0x08);
    EXPECT_EQ(s.registerImage[slot::keyDisableLow], 0x08);
    EXPECT_FALSE(f.CheckBox(31)->isEnabled()) << "pins 0..7 are GPIO only on QuorK3B";
    tick(f, 15);
    EXPECT_EQ(s.keyDisableLow, 0x00);
    EXPECT_EQ(rec.trace(), (Trace{"W23=08", "W23=00", "P100", "W21=11"}));
}

// Each change writes register 24 even when the byte doesn't change: unticking key 15 sets bit 7 of
// 0xFF (still FF), ticking clears it to 7F, then key 8 gives 7F and 7E.
TEST_F(TouchEnable, HighBankWritesRegister24) {
    // The switch ticks keys 8..15 silently: the image still says they are off (0xFF) until the
    // chip's readback or a box's own behaviour changes it.
    chooseModel(f, 1);  // QuorK3B
    ASSERT_EQ(s.keyDisableHigh, 0xFF);
    Recorder rec(fx);
    untick(f, 27);  // key 15
    tick(f, 27);
    tick(f, 20);  // already ticked: no change, nothing runs
    untick(f, 20);
    tick(f, 20);  // key 8
    EXPECT_EQ(rec.trace(),
              (Trace{"W24=FF", "W24=7F", "P100", "W21=01", "W24=7F", "W24=7E", "P100", "W21=01"}));
    EXPECT_EQ(s.keyDisableHigh, 0x7E);
    EXPECT_EQ(s.registerImage[slot::keyDisableHigh], 0x7E);
}

// Unticking a key on QuorK4B leaves key 2's GPIO box (CheckBox 30) disabled but enables key 10's
// (CheckBox 38); on QuorK3B key 2's becomes enabled.
TEST_F(TouchEnable, LowKeyLendsItsPinOnlyOnK3B) {
    chooseModel(f, 5);  // QuorK4B
    untick(f, 14);      // key 2
    untick(f, 22);      // key 10
    EXPECT_FALSE(f.CheckBox(30)->isEnabled());
    EXPECT_TRUE(f.CheckBox(38)->isEnabled());
    chooseModel(f, 1);  // QuorK3B
    untick(f, 14);
    EXPECT_TRUE(f.CheckBox(30)->isEnabled());
}

// Pin 0 stays GPIO (count 1), so giving key 1 back writes only register 23 with key 0's bit still
// set: no pause, no register 21 write, and mconReg keeps its 0x60 bits.
TEST_F(TouchEnable, WithAGpioPinInUseOnlyTheEnableBitIsWritten) {
    chooseModel(f, 1);  // QuorK3B
    untick(f, 12);      // keys 0 and 1 off, both pins GPIO, then pin 1 given back
    untick(f, 13);
    tick(f, 28);
    tick(f, 29);
    untick(f, 29);
    ASSERT_EQ(s.gpioPinCount, 1);
    Recorder rec(fx);
    tick(f, 13);
    EXPECT_EQ(rec.trace(), Trace{"W23=01"});
    EXPECT_EQ(s.mconReg & 0x60, 0x60);
}

// Key 0's pin set up as a GPIO input shown green; ticking key 0 drops the count to 0, pauses,
// writes 0x01 to register 21 and resets the pin's boxes to disabled, "  TP", "  0" and button-face
// colour.
TEST_F(TouchEnable, SwitchingOnTheLastGpioPinsKeyClearsTheGpioBits) {
    chooseModel(f, 1);
    untick(f, 12);
    tick(f, 28);
    f.Edit(34)->setText(QStringLiteral("   IN"));
    setBoxColour(f.Edit(50), touchGreen());
    ASSERT_EQ(s.mconReg, 0x61);
    Recorder rec(fx);
    tick(f, 12);
    EXPECT_EQ(s.gpioPinCount, 0);
    EXPECT_EQ(rec.trace(), (Trace{"W23=00", "P100", "W21=01"}));
    EXPECT_EQ(s.registerImage[slot::reg21], 0x01);
    EXPECT_FALSE(f.CheckBox(28)->isChecked());
    EXPECT_FALSE(f.CheckBox(28)->isEnabled());
    EXPECT_FALSE(f.Edit(34)->isEnabled());
    EXPECT_FALSE(f.Edit(50)->isEnabled());
    EXPECT_EQ(f.Edit(34)->text(), "  TP");
    EXPECT_EQ(f.Edit(50)->text(), "  0");
    EXPECT_EQ(boxColour(f.Edit(34)), buttonFace());
    EXPECT_EQ(boxColour(f.Edit(50)), buttonFace());
}

// With chipSwitching set, ticking key 8 writes nothing and leaves 0xFF, while unticking key 0
// still writes register 23.
TEST_F(TouchEnable, HighBankIsSilentWhileSwitchingButLowBankIsNot) {
    s.chipSwitching = 1;
    Recorder rec(fx);
    tick(f, 20);
    untick(f, 12);
    s.chipSwitching = 0;
    EXPECT_EQ(rec.trace(), Trace{"W23=01"});
    EXPECT_EQ(s.keyDisableHigh, 0xFF);
}

}  // namespace
}  // namespace quor
