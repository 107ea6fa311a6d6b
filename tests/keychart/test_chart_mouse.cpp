// Dragging thresholds on the main window's key chart, and the right-button reset of the highest
// values, through mouse events on the chart widget.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <cmath>
#include <utility>

#include "keychart/chart_mouse.h"
#include "keychart/key_chart.h"
#include "mainwindow/tform1.h"
#include "tests/support/live_display_support.h"

namespace quor::test {
namespace {

// Holds one two-point marker: the x of each end and its height. A marker that does not have
// exactly two points leaves left, right and y as NaN, so comparisons against them fail.
struct Line {
    double left = std::nan("");
    double right = std::nan("");
    double y = std::nan("");
    int points = 0;
};

// Fills the fields only for a two-point graph, and takes the height from the first point. The
// tests read it from the red threshold line, the blue release line and the purple highest-value
// line.
Line lineOf(const QCPGraph* marker) {
    Line line;
    line.points = marker->data()->size();
    if (line.points == 2) {
        line.left = marker->data()->at(0)->key;
        line.right = marker->data()->at(1)->key;
        line.y = marker->data()->at(0)->value;
    }
    return line;
}

// Every test in the suite shares one AppFixture, built once, so chart series and key thresholds
// carry over from test to test. Tests that care about earlier state take a "before" reading
// instead of assuming defaults.
class ChartMouseTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fx_ = new AppFixture();
        // at() converts chart coordinates to pixels, so the mouse positions it gives depend on the
        // axes having been laid out here first.
        fx_->form1().keyChart().replotNow();  // lays the axes out
    }
    static void TearDownTestSuite() {
        delete fx_;
        fx_ = nullptr;
    }

    // Each test starts with chip code 1, no key marked as dragged and no captured frames. Frame
    // counts and dragKeys() therefore start from empty.
    void SetUp() override {
        SessionState& s = fx().state();
        s.chipCode = 1;
        s.chartDragKey.fill(0);
        fx().clearFrames();
    }

    static AppFixture& fx() { return *fx_; }
    static KeyChart& keyChart() { return fx_->form1().keyChart(); }
    static QCustomPlot& chart() { return keyChart().chart(); }

    // Turns chart coordinates into widget pixels. x is a key's slot, centred on the key index, and
    // y is the value axis.
    static QPointF at(double x, double y) {
        return {chart().xAxis->coordToPixel(x), chart().yAxis->coordToPixel(y)};
    }
    static void press(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        sendMouse(chart(), QEvent::MouseButtonPress, button, at(x, y));
    }
    static void release(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        sendMouse(chart(), QEvent::MouseButtonRelease, button, at(x, y));
    }
    // Lists the keys whose chartDragKey flag is set, scanning indices 0 to 15.
    static std::vector<int> dragKeys() {
        std::vector<int> keys;
        for (int k = 0; k < 16; ++k) {
            if (fx().state().chartDragKey[static_cast<std::size_t>(k)]) keys.push_back(k);
        }
        return keys;
    }

    static AppFixture* fx_;
};

AppFixture* ChartMouseTest::fx_ = nullptr;

// Pressing at x 3.1 picks key 3. On release at 37.9 the red line sits at the truncated height, 37,
// across the slot 3 ± 0.35. The register gets 37 / 8 = 4, shown as "04H" in box 21 and sent in a
// single write frame. The drag flag is cleared.
TEST_F(ChartMouseTest, DragOnK03SetsItsThresholdAtTheReleaseHeight) {
    press(3.1, 50);
    EXPECT_EQ(dragKeys(), std::vector<int>{3});
    release(3.1, 37.9);

    EXPECT_TRUE(dragKeys().empty());
    const Line red = lineOf(keyChart().thresholdSeries(3));
    EXPECT_EQ(red.points, 2);
    EXPECT_DOUBLE_EQ(red.left, 2.65);
    EXPECT_DOUBLE_EQ(red.right, 3.35);
    EXPECT_EQ(red.y, 37);
    EXPECT_EQ(lineOf(keyChart().releaseSeries(3)).y, 27);
    EXPECT_EQ(fx().form1().Edit(21)->text(), QStringLiteral("04H"));
    EXPECT_EQ(fx().state().keyThreshold(3), 4);
    ASSERT_EQ(fx().frames().size(), 1u);
    EXPECT_TRUE(isRegisterWrite(fx().frames()[0], 3, 4));
}

// Pixels of the preview's colour on one row of the chart as drawn now, within key k's slot.
int previewPixelsOnRow(QCustomPlot& plot, int key, double height) {
    // Grabs the widget as drawn now and converts it to RGB32, so each pixel compares directly with
    // qRgb.
    const QImage image = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Rounds the value to a pixel row. The scan below also checks one row above and one below, so
    // a line that is off by a pixel still counts.
    const int y = static_cast<int>(std::lround(plot.yAxis->coordToPixel(height)));
    // Uses the same ±0.35 slot width as the threshold lines.
    const auto left = static_cast<int>(plot.xAxis->coordToPixel(key - 0.35));
    const auto right = static_cast<int>(plot.xAxis->coordToPixel(key + 0.35));
    int found = 0;
    for (int x = left; x <= right; ++x)
        for (int dy = -1; dy <= 1; ++dy) found += image.pixel(x, y + dy) == qRgb(255, 128, 0);
    return found;
}

// Shows the form so that grab() renders the preview. Both the line and its label are found by
// object name.
TEST_F(ChartMouseTest, APreviewLineFollowsTheDraggedPointerWithTheThresholdItWouldGive) {
    TForm1& form = fx().form1();
    form.show();
    QCPItemLine* preview = form.findChild<QCPItemLine*>(QStringLiteral("Chart1DragPreview"));
    auto* label = form.findChild<QCPItemText*>(QStringLiteral("Chart1DragPreviewLabel"));
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(label, nullptr);
    const double redBefore = lineOf(keyChart().thresholdSeries(3)).y;

    press(3.1, 50);
    // Moving to x 3.3 stays inside key 3's slot. For each height the label shows the threshold the
    // move would give: 37 / 8 = 4 is "04H", and 120 / 8 = 15 is "0FH". The line is drawn at the
    // truncated height.
    for (const auto& [height, text] : {std::pair{37.9, "04H"}, std::pair{120.2, "0FH"}}) {
        SCOPED_TRACE(height);
        sendMouse(chart(), QEvent::MouseMove, Qt::NoButton, at(3.3, height));
        EXPECT_TRUE(preview->visible());
        EXPECT_EQ(label->text(), QString::fromLatin1(text));
        EXPECT_GT(previewPixelsOnRow(chart(), 3, std::trunc(height)), 10);
        // Nothing is set before the release.
        EXPECT_EQ(lineOf(keyChart().thresholdSeries(3)).y, redBefore);
        EXPECT_TRUE(fx().frames().empty());
    }

    // Release applies the last preview height, 120. It hides both preview items, and the grab then
    // finds none of the preview colour on that row.
    release(3.3, 120.2);
    EXPECT_FALSE(preview->visible());
    EXPECT_FALSE(label->visible());
    EXPECT_EQ(lineOf(keyChart().thresholdSeries(3)).y, 120);
    EXPECT_EQ(previewPixelsOnRow(chart(), 3, 120), 0);
    // Without a drag the pointer moves nothing.
    sendMouse(chart(), QEvent::MouseMove, Qt::NoButton, at(3.3, 80));
    EXPECT_FALSE(preview->visible());
    form.hide();
}

// One release height for key 5. It gives the expected red and blue line heights, the box text and
// the register value.
struct ReleaseCase {
    const char* name;
    double height;
    double red;
    double blue;
    const char* boxText;
    std::uint8_t threshold;
};

class ChartRelease : public ChartMouseTest, public ::testing::WithParamInterface<ReleaseCase> {};

// The press at x 5.0 fixes the key. The release at x 9.0 only supplies the height, so key 5's box
// 23 and register 5 are checked.
TEST_P(ChartRelease, PlacesTheLinesAndWritesTheThreshold) {
    const ReleaseCase& c = GetParam();
    press(5.0, 60);
    release(9.0, c.height);  // the key is the pressed one, wherever the release is
    EXPECT_EQ(lineOf(keyChart().thresholdSeries(5)).y, c.red);
    EXPECT_EQ(lineOf(keyChart().releaseSeries(5)).y, c.blue);
    EXPECT_EQ(fx().form1().Edit(23)->text(), QString::fromLatin1(c.boxText));
    EXPECT_EQ(fx().state().keyThreshold(5), c.threshold);
    ASSERT_EQ(fx().frames().size(), 1u);
    EXPECT_TRUE(isRegisterWrite(fx().frames()[0], 5, c.threshold));
}

// Out-of-range thresholds are clamped to the 8-bit register; the lines still follow the mouse.
INSTANTIATE_TEST_SUITE_P(
    Heights, ChartRelease,
    ::testing::Values(ReleaseCase{"MultipleOfEight", 64.4, 64, 48, "08H", 8},
                      ReleaseCase{"BelowOneStep", 7.9, 7, 3, "00H", 0},
                      ReleaseCase{"AboveTheAxis", 300.5, 300, 225, "25H", 37},
                      ReleaseCase{"JustBelowTheAxis", -7.5, -7, -3, "00H", 0},
                      ReleaseCase{"FarBelowClampsToZero", -20.2, -20, -15, "00H", 0},
                      ReleaseCase{"TopOfTheRegister", 2047.5, 2047, 1533, "FFH", 255},
                      ReleaseCase{"FarAboveClampsTo255", 2100.3, 2100, 1575, "FFH", 255}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

// One left press at chart coordinates under a given chip code, with the keys expected to be marked
// for dragging. An empty list means no drag starts.
struct PressCase {
    const char* name;
    std::uint8_t chipCode;
    double x;
    double y;
    std::vector<int> keys;
};

class ChartPress : public ChartMouseTest, public ::testing::WithParamInterface<PressCase> {};

// Per the cases below, a slot reaches 0.35 either side of the key: 1.34 starts a drag, 1.36 does
// not. Height 8 starts nothing on key 1 but does start one on key 0, even at -5. Key 9 responds
// under chip code 2 but not under chip code 6.
TEST_P(ChartPress, StartsADragOnlyInsideASlotAndAboveTheFoot) {
    const PressCase& c = GetParam();
    fx().state().chipCode = c.chipCode;
    press(c.x, c.y);
    EXPECT_EQ(dragKeys(), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Positions, ChartPress,
                         ::testing::Values(PressCase{"K01AtTheFoot", 1, 1.0, 8, {}},
                                           PressCase{"K00AtTheFoot", 1, 0.0, 8, {0}},
                                           PressCase{"K00BelowTheAxis", 1, 0.0, -5, {0}},
                                           PressCase{"BetweenSlots", 1, 0.5, 50, {}},
                                           PressCase{"SlotEdgeInside", 1, 1.34, 50, {1}},
                                           PressCase{"SlotEdgeOutside", 1, 1.36, 50, {}},
                                           PressCase{"JustAboveTheFoot", 1, 6.0, 10.5, {6}},
                                           PressCase{"K11OnChipCode6", 6, 9.0, 50, {}},
                                           PressCase{"K11OnChipCode2", 2, 9.0, 50, {9}},
                                           PressCase{"K17OnChipCode2", 2, 15.2, 150, {15}}),
                         [](const ::testing::TestParamInfo<PressCase>& info) {
                             return info.param.name;
                         });

// Under chip code 2 a drag on key 9 works like one on the lower keys: 80 / 8 = 10, shown as "0AH"
// in box 27 and written to register 9.
TEST_F(ChartMouseTest, K11DragOnChipCode2WritesRegister9) {
    fx().state().chipCode = 2;
    press(9.0, 50);
    release(9.0, 80.5);
    EXPECT_EQ(fx().form1().Edit(27)->text(), QStringLiteral("0AH"));
    ASSERT_EQ(fx().frames().size(), 1u);
    EXPECT_TRUE(isRegisterWrite(fx().frames()[0], 9, 10));
}

// A release with no drag in progress, and a middle-button press and release, send no frame and
// leave key 4's red line where it was.
TEST_F(ChartMouseTest, ReleaseWithoutAPressAndOtherButtonsDoNothing) {
    const Line before = lineOf(keyChart().thresholdSeries(4));
    release(4.0, 120);
    press(4.0, 120, Qt::MiddleButton);
    release(4.0, 120, Qt::MiddleButton);
    EXPECT_TRUE(fx().frames().empty());
    EXPECT_EQ(lineOf(keyChart().thresholdSeries(4)).y, before.y);
}

// A drag begun with the left button ends on a right release. The threshold still comes from the
// height: 88 / 8 = 11.
TEST_F(ChartMouseTest, AnyButtonReleaseEndsADrag) {
    press(2.0, 50);
    release(2.0, 88.8, Qt::RightButton);
    EXPECT_EQ(fx().state().keyThreshold(2), 11);
}

// After a report raises the highest values, a right press starts no drag and sends no frame. It
// sets every key's stored maximum to 0 and draws each purple line at 1. The next report raises
// only the keys it carries: key 2 goes to 40, while key 0 stays at 1.
TEST_F(ChartMouseTest, RightPressResetsHighestValuesUntilTheNextReport) {
    fx().applyReport(AppFixture::makeReport(0x5A, {{8, 150}, {12, 90}}));  // keys 0 and 2
    ASSERT_EQ(fx().state().keyMaxValue[0], 150u);

    press(7.0, 100, Qt::RightButton);
    EXPECT_TRUE(dragKeys().empty());
    for (int k = 0; k < 16; ++k) {
        const Line purple = lineOf(keyChart().highestSeries(k));
        EXPECT_EQ(purple.points, 2) << k;
        EXPECT_EQ(purple.y, 1) << k;
        EXPECT_EQ(fx().state().keyMaxValue[static_cast<std::size_t>(k)], 0u) << k;
    }
    EXPECT_TRUE(fx().frames().empty());

    fx().applyReport(AppFixture::makeReport(0x5A, {{12, 40}}));  // key 2: 40, others 0
    EXPECT_EQ(fx().state().keyMaxValue[2], 40u);
    EXPECT_EQ(lineOf(keyChart().highestSeries(2)).y, 40);
    EXPECT_EQ(lineOf(keyChart().highestSeries(0)).y, 1);
}

}  // namespace
}  // namespace quor::test
