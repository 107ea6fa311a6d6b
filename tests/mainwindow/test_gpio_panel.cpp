// The GPIO panel on QuorK3B: GPIO boxes, direction and level double-clicks with their texts,
// colours and bit orders, and the pin count.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/mainwindow/main_window_support.h"
#include "ui/box_colour.h"

namespace quor {
namespace {

using test::chooseModel;
using test::Recorder;
using test::tick;
using test::untick;
using Trace = std::vector<std::string>;

// Uses QTest's default position, the widget's centre, so the event reaches the box's own
// double-click handling rather than a child area.
void doubleClick(QWidget* box) {
    QTest::mouseDClick(box, Qt::LeftButton);
}

class GpioPanel : public ::testing::Test {
  protected:
    // Model 1 is chosen before each test; every later tick, untick and double-click relies on that
    // model's pin layout.
    void SetUp() override {
        chooseModel(f, 1);  // QuorK3B: every pin may serve as GPIO
    }
    // Switches key k's touch pad off and ticks its GPIO box.
    void makeGpio(int pin) {
        untick(f, 12 + pin);
        tick(f, 28 + pin);
    }
    // Declared before f and s, so the fixture exists when the two references into it are bound.
    test::AppFixture fx;
    TForm1& f = fx.form1();
    SessionState& s = fx.state();
};

// Only the first tick writes register 21; unticking leaves both mconReg and the register image
// alone. Direction box 34 + pin and level box 50 + pin are enabled exactly while the pin is GPIO.
TEST_F(GpioPanel, TickingTheFirstBoxSetsTheFunctionBitsAndUnlocksThePinBoxes) {
    untick(f, 15);  // key 3
    ASSERT_TRUE(f.CheckBox(31)->isEnabled());
    ASSERT_FALSE(f.Edit(37)->isEnabled());
    Recorder rec(fx);
    tick(f, 31);
    EXPECT_EQ(rec.trace(), Trace{"W21=61"});
    EXPECT_EQ(s.mconReg, 0x61);
    EXPECT_EQ(s.registerImage[slot::reg21], 0x61);
    EXPECT_EQ(s.gpioPinCount, 1);
    EXPECT_TRUE(f.Edit(37)->isEnabled());
    EXPECT_TRUE(f.Edit(53)->isEnabled());

    untick(f, 31);
    EXPECT_EQ(rec.trace().size(), 1U) << "unticking writes nothing";
    EXPECT_EQ(s.gpioPinCount, 0);
    EXPECT_EQ(s.mconReg, 0x61);
    EXPECT_FALSE(f.Edit(37)->isEnabled());
    EXPECT_FALSE(f.Edit(53)->isEnabled());
}

// With two GPIO pins the count is 2, and one untick brings it to 1. When the count is forced to 0,
// a further untick must leave it at 0 rather than -1.
TEST_F(GpioPanel, PinCountNeverGoesBelowZero) {
    makeGpio(0);
    makeGpio(1);
    untick(f, 28);
    EXPECT_EQ(s.gpioPinCount, 1);
    s.gpioPinCount = 0;
    untick(f, 29);
    EXPECT_EQ(s.gpioPinCount, 0);
}

// Pin 3 as input sets bit 3, so register 18 gets 0x08. Back to output clears it to 0x00. Turning
// the pin to input also blanks its level box and gives it the button face.
TEST_F(GpioPanel, DirectionDoubleClickTogglesInputAndOutput) {
    makeGpio(3);
    Recorder rec(fx);
    doubleClick(f.Edit(37));
    EXPECT_EQ(f.Edit(37)->text(), "   IN");
    EXPECT_EQ(s.gpioIsInput[3], 1);
    EXPECT_EQ(f.Edit(53)->text(), "  0");
    EXPECT_EQ(boxColour(f.Edit(53)), buttonFace());
    doubleClick(f.Edit(37));
    EXPECT_EQ(f.Edit(37)->text(), "   OUT");
    EXPECT_EQ(s.gpioIsInput[3], 0);
    EXPECT_EQ(rec.trace(), (Trace{"W18=08", "W18=00"}));
    EXPECT_EQ(s.gpioDirLow, 0x00);
}

// Pins 8–15 use register 19 at bit pin − 8. Pin 9 gives 1 << 1 = 0x02.
TEST_F(GpioPanel, HighPinsUseRegister19ForDirection) {
    makeGpio(9);
    Recorder rec(fx);
    doubleClick(f.Edit(43));
    EXPECT_EQ(rec.trace(), Trace{"W19=02"});
    EXPECT_EQ(s.gpioDirHigh, 0x02);
}

struct LevelCase {
    int pin;
    const char* low;   // first double-click: output low
    const char* high;  // second: output high
};

// Lets gtest name each instance by its pin in failure output.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "pin " << c.pin;
}

class LevelBox : public GpioPanel, public ::testing::WithParamInterface<LevelCase> {};

// The first click always writes the register with the pin's bit clear, and the second click sets
// it.
TEST_P(LevelBox, DoubleClicksDriveLowThenHighWithReversedBits) {
    const LevelCase& c = GetParam();
    makeGpio(c.pin);
    SignallingLineEdit* box = f.Edit(50 + c.pin);
    Recorder rec(fx);
    doubleClick(box);
    EXPECT_EQ(box->text(), "   L");
    EXPECT_EQ(boxColour(box), touchGreen());
    doubleClick(box);
    EXPECT_EQ(box->text(), "   H");
    EXPECT_EQ(boxColour(box), levelRed());
    EXPECT_EQ(rec.trace(), (Trace{c.low, c.high}));
}

// Pins 0–7 go to register 1B and pins 8–15 to register 1A, at bit 7 − (pin % 8). Pin 12 → bit 3 →
// 0x08; pin 15 → bit 0 → 0x01.
INSTANTIATE_TEST_SUITE_P(Pins, LevelBox,
                         ::testing::Values(LevelCase{0, "W1B=00", "W1B=80"},
                                           LevelCase{7, "W1B=00", "W1B=01"},
                                           LevelCase{8, "W1A=00", "W1A=80"},
                                           LevelCase{12, "W1A=00", "W1A=08"},
                                           LevelCase{15, "W1A=00", "W1A=01"}));

// Pin 2 going low rewrites the byte with pin 0's 0x80 kept. Pin 2 going high then adds 0x20,
// giving 0xA0, so each write carries the whole byte.
TEST_F(GpioPanel, LevelBitsOfSeveralPinsShareTheirRegister) {
    makeGpio(0);
    makeGpio(2);
    doubleClick(f.Edit(50));
    doubleClick(f.Edit(50));  // pin 0 high: bit 7
    Recorder rec(fx);
    doubleClick(f.Edit(52));
    doubleClick(f.Edit(52));  // pin 2 high: bit 5
    EXPECT_EQ(rec.trace(), (Trace{"W1B=80", "W1B=A0"}));
    EXPECT_EQ(s.gpioOutLow, 0xA0);
}

// Edit(38) is pin 4's direction box.
TEST_F(GpioPanel, LevelOfAnInputPinIgnoresDoubleClicks) {
    makeGpio(4);
    doubleClick(f.Edit(38));  // input
    Recorder rec(fx);
    doubleClick(f.Edit(54));
    EXPECT_TRUE(rec.trace().empty());
    EXPECT_EQ(f.Edit(54)->text(), "  0");
    EXPECT_EQ(s.gpioLevelFlag[4], 0);
}

// The level flag is reset on the switch to input, so the cycle starts again at low rather than
// continuing from high.
TEST_F(GpioPanel, BackToOutputTheNextLevelClickDrivesLow) {
    makeGpio(5);
    doubleClick(f.Edit(55));  // low
    doubleClick(f.Edit(55));  // high
    doubleClick(f.Edit(39));  // input: level flag reset
    doubleClick(f.Edit(39));  // output again: the level box keeps its text
    EXPECT_EQ(f.Edit(55)->text(), "  0");
    Recorder rec(fx);
    doubleClick(f.Edit(55));
    EXPECT_EQ(f.Edit(55)->text(), "   L");
    EXPECT_EQ(rec.trace(), Trace{"W1B=00"});
}

// Without makeGpio, pin 0 still has its touch pad. Its direction and level boxes stay disabled and
// keep "  TP".
TEST_F(GpioPanel, DisabledBoxesTakeNoDoubleClick) {
    Recorder rec(fx);
    doubleClick(f.Edit(34));
    doubleClick(f.Edit(50));
    EXPECT_TRUE(rec.trace().empty());
    EXPECT_EQ(f.Edit(34)->text(), "  TP");
    EXPECT_EQ(s.gpioIsInput[0], 0);
}

// While chipSwitching is set, ticking a GPIO box sends no write, does not count the pin and does
// not enable its boxes. The flag is cleared before the checks so it does not leak.
TEST_F(GpioPanel, IsSilentWhileSwitchingModels) {
    untick(f, 12);
    s.chipSwitching = 1;
    Recorder rec(fx);
    tick(f, 28);
    s.chipSwitching = 0;
    EXPECT_TRUE(rec.trace().empty());
    EXPECT_EQ(s.gpioPinCount, 0);
    EXPECT_FALSE(f.Edit(34)->isEnabled());
}

}  // namespace
}  // namespace quor
