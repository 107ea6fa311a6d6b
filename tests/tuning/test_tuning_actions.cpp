// The tuning buttons of the main window on the whole application: automatic thresholds from
// touched key values, the calibration pulse and the pad-capacitance request.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "keychart/key_chart.h"
#include "mainwindow/tform1.h"
#include "tests/support/live_display_support.h"

namespace quor::test {
namespace {

// A key-values report: raw value of one key, the touch mask.
std::vector<std::uint8_t> keyValuesReport(int key, std::uint16_t raw, std::uint16_t touchMask) {
    // Key k's raw value goes big-endian into bytes 7 + 2k and 8 + 2k (key 2: bytes 11 and 12), and
    // the touch mask goes big-endian into bytes 57 and 58.
    return AppFixture::makeReport(0x5A, {{7 + 2 * key, static_cast<std::uint8_t>(raw >> 8)},
                                         {8 + 2 * key, static_cast<std::uint8_t>(raw & 0xFF)},
                                         {57, static_cast<std::uint8_t>(touchMask >> 8)},
                                         {58, static_cast<std::uint8_t>(touchMask & 0xFF)}});
}

// An empty marker yields NaN, which never compares equal, so any EXPECT_EQ on a marker that was
// never drawn fails.
double height(const QCPGraph* marker) {
    return marker->data()->isEmpty() ? std::nan("") : marker->data()->at(0)->value;
}

class TuningActionsTest : public ::testing::Test {
  protected:
    // One application serves every test in the suite, so whatever a test changes persists into the
    // next unless SetUp resets it.
    static void SetUpTestSuite() { fx_ = new AppFixture(); }
    static void TearDownTestSuite() {
        delete fx_;
        fx_ = nullptr;
    }

    // Each test starts with the mode off, chip code 1, zeroed values and averages, every threshold
    // at 4 with its box reading "04H", and no recorded frames or pauses, so it sees only its own
    // output.
    void SetUp() override {
        SessionState& s = fx().state();
        // The mode is turned off by clicking rather than by clearing the field, so the button's
        // text goes back as well.
        if (s.autoThresholdOn) autoButton()->click();
        s.chipCode = 1;
        s.keyValue.fill(0);
        s.keyValueAverage.fill(0);
        for (int k = 0; k < 16; ++k) {
            s.keyThreshold(k) = 4;
            thresholdBox(k)->setText(QStringLiteral("04H"));
        }
        fx().clearFrames();
        fx().pause.pauses.clear();
    }

    static AppFixture& fx() { return *fx_; }
    static KeyChart& chart() { return fx_->form1().keyChart(); }
    static QPushButton* autoButton() { return fx_->form1().Button(6); }
    static QLineEdit* thresholdBox(int k) { return fx_->form1().Edit(18 + k); }

    static AppFixture* fx_;
};

AppFixture* TuningActionsTest::fx_ = nullptr;

TEST_F(TuningActionsTest, Button6TogglesTheModeAndItsText) {
    EXPECT_EQ(autoButton()->text(), QStringLiteral("自动计算触摸门槛值"));
    autoButton()->click();
    EXPECT_EQ(fx().state().autoThresholdOn, 1);
    EXPECT_EQ(autoButton()->text(), QStringLiteral("设置触摸门槛值"));
    EXPECT_TRUE(fx().frames().empty());
    autoButton()->click();
    EXPECT_EQ(fx().state().autoThresholdOn, 0);
    EXPECT_EQ(autoButton()->text(), QStringLiteral("自动计算触摸门槛值"));
}

struct AverageCase {
    const char* name;
    std::vector<std::uint16_t> touchedValues;  // raw values of key 2 in touched reports
    std::uint32_t average;
    const char* boxText;
    std::uint8_t threshold;
};

class AutoThresholdAverage : public TuningActionsTest,
                             public ::testing::WithParamInterface<AverageCase> {};

// The cases show the averaging: the first touch only seeds the average (box stays "04H"), and each
// later touch moves it halfway, 120 then 80 giving 100 and a third 80 giving 90. The box shows the
// threshold in two hex digits with "H", so 17 reads "11H". A raw 700 is treated as 199.
TEST_P(AutoThresholdAverage, RefinesTheAverageAndTheThresholdBox) {
    const AverageCase& c = GetParam();
    autoButton()->click();
    const double redBefore = height(chart().thresholdSeries(2));
    for (std::uint16_t raw : c.touchedValues) fx().applyReport(keyValuesReport(2, raw, 1u << 2));
    EXPECT_EQ(fx().state().keyValueAverage[2], c.average);
    EXPECT_EQ(thresholdBox(2)->text(), QString::fromLatin1(c.boxText));
    EXPECT_EQ(fx().state().keyThreshold(2), c.threshold);
    // Nothing reaches the chip or the markers while the mode is on.
    EXPECT_TRUE(fx().frames().empty());
    // The red marker keeps the height it had before the touches, and no frames were sent.
    EXPECT_EQ(height(chart().thresholdSeries(2)), redBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoThresholdAverage,
    ::testing::Values(AverageCase{"FirstTouchOnlySeeds", {120}, 120, "04H", 4},
                      AverageCase{"SecondTouchMovesHalfway", {120, 80}, 100, "08H", 8},
                      AverageCase{"ThirdTouch", {120, 80, 80}, 90, "07H", 7},
                      AverageCase{"SteadyTopValue", {199, 199}, 199, "11H", 17},
                      AverageCase{"HalvingsDropTheirRemainders", {23, 22}, 23, "02H", 2},
                      AverageCase{"DisplayValueIsClamped", {700, 700}, 199, "11H", 17}),
    [](const ::testing::TestParamInfo<AverageCase>& info) { return info.param.name; });

TEST_F(TuningActionsTest, UntouchedKeysAndKeysNeverReportedGetNoThreshold) {
    autoButton()->click();
    // Key 12 is touched but, with eight keys, never reported: its value stays 0.
    fx().applyReport(keyValuesReport(2, 150, 1u << 12));
    fx().applyReport(keyValuesReport(2, 150, 1u << 12));
    EXPECT_EQ(fx().state().keyValueAverage[12], 0u);
    EXPECT_EQ(fx().state().keyValueAverage[2], 0u);  // reported, not touched
    // The box keeps the "04H" that SetUp wrote, since no average was formed.
    EXPECT_EQ(thresholdBox(12)->text(), QStringLiteral("04H"));
}

TEST_F(TuningActionsTest, ModeOffLeavesTheAverageAlone) {
    fx().applyReport(keyValuesReport(2, 150, 1u << 2));
    EXPECT_EQ(fx().state().keyValueAverage[2], 0u);
}

TEST_F(TuningActionsTest, AveragesCarryOverToTheNextCycle) {
    autoButton()->click();
    fx().applyReport(keyValuesReport(2, 120, 1u << 2));
    autoButton()->click();
    autoButton()->click();
    fx().applyReport(keyValuesReport(2, 80, 1u << 2));
    // The 120 from the first cycle survives switching the mode off and on, so 80 moves it halfway
    // to 100, as in the SecondTouchMovesHalfway case.
    EXPECT_EQ(fx().state().keyValueAverage[2], 100u);
}

struct SwitchOffCase {
    std::uint8_t chipCode;
    int lastRedrawnKey;
};

class AutoThresholdSwitchOff : public TuningActionsTest,
                               public ::testing::WithParamInterface<SwitchOffCase> {};

TEST_P(AutoThresholdSwitchOff, RedrawsTheModelsMarkersAndSendsAllSixteen) {
    const SwitchOffCase c = GetParam();
    SessionState& s = fx().state();
    s.chipCode = c.chipCode;
    // Every marker is first drawn at threshold 10. The expectations below show red at 8 and blue
    // at 6 per threshold unit, so a marker that is not redrawn stays at 80 and 60.
    for (int k = 0; k < 16; ++k) chart().drawThresholdMarkers(static_cast<std::uint8_t>(k), 10);
    autoButton()->click();
    for (int k = 0; k < 16; ++k) s.keyThreshold(k) = static_cast<std::uint8_t>(3 + k % 2);
    // Switching off redraws only the model's keys, up to 7 for chip codes 1 and 6 and up to 15 for
    // chip code 2. The single 0xAE frame still carries all sixteen thresholds from byte 7 on,
    // whatever the model.
    autoButton()->click();

    for (int k = 0; k < 16; ++k) {
        const bool redrawn = k <= c.lastRedrawnKey;
        const double red = redrawn ? 8.0 * (3 + k % 2) : 80.0;
        const double blue = redrawn ? 6.0 * (3 + k % 2) : 60.0;
        EXPECT_EQ(height(chart().thresholdSeries(k)), red) << "key " << k;
        EXPECT_EQ(height(chart().releaseSeries(k)), blue) << "key " << k;
    }
    ASSERT_EQ(fx().frames().size(), 1u);
    const Frame f = fx().frames()[0];
    EXPECT_EQ(f[4], 0xAE);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(f[static_cast<std::size_t>(7 + k)], 3 + k % 2) << k;
}

INSTANTIATE_TEST_SUITE_P(Models, AutoThresholdSwitchOff,
                         ::testing::Values(SwitchOffCase{1, 7}, SwitchOffCase{6, 7},
                                           SwitchOffCase{2, 15}),
                         [](const ::testing::TestParamInfo<SwitchOffCase>& info) {
                             // Produces test names such as ChipCode6.
                             return "ChipCode" + std::to_string(info.param.chipCode);
                         });

TEST_F(TuningActionsTest, Button7PulsesTheCalibrationRegister) {
    QPushButton* button = fx().form1().Button(7);
    // The button is hidden, yet a click still runs its action.
    EXPECT_FALSE(button->isVisibleTo(&fx().form1()));
    button->click();
    const auto frames = fx().frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(isRegisterWrite(frames[0], 0x3A, 0x5A));
    EXPECT_TRUE(isRegisterWrite(frames[1], 0x3A, 0x00));
    // The pauses are recorded rather than slept, and the button ends enabled.
    EXPECT_EQ(fx().pause.pauses, (std::vector<int>{10, 10}));
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(TuningActionsTest, Button8AsksForPadCapacitanceAndTheAnswerFillsTheNameBoxes) {
    QPushButton* button = fx().form1().Button(8);
    button->click();
    ASSERT_EQ(fx().frames().size(), 1u);
    EXPECT_TRUE(isCommand(fx().frames()[0], 0xB6));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(fx().pause.pauses.empty());

    // Bytes 7 and 8 hold 0x03E8, read as 1000 for pad 0, and the window shows the result in name
    // box 2 as "13.868pF".
    fx().applyReport(AppFixture::makeReport(0xB6, {{7, 0x03}, {8, 0xE8}}));  // pad 0: 1000
    EXPECT_EQ(fx().form1().Edit(2)->text(), QStringLiteral("13.868pF"));
}

}  // namespace
}  // namespace quor::test
