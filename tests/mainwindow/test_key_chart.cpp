// The key chart as the decoder and the threshold boxes drive it: bars, marks and value labels,
// the three markers per key, touch colours and input-pin levels, and the coalesced replot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <random>

#include "keychart/key_chart.h"
#include "keychart/key_chart_notes.h"
#include "keychart/live_layer_plot.h"
#include "tests/mainwindow/main_window_support.h"
#include "ui/box_colour.h"
#include "waveform/tform3.h"

namespace quor {
namespace {

// Compares with a 1e-9 tolerance, so computed ends such as 5 − 0.35 match the literal points the
// tests build.
struct Point {
    double x;
    double y;
    bool operator==(const Point& o) const {
        return std::abs(x - o.x) < 1e-9 && std::abs(y - o.y) < 1e-9;
    }
};

// Gives gtest readable points in failure messages.
void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

// Copies a graph's data in key order, so whole series can be compared with ==.
std::vector<Point> points(const QCPGraph* graph) {
    std::vector<Point> out;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        out.push_back({it->key, it->value});
    return out;
}

// A marker is a horizontal segment of width 0.7 centred on the key. Key 5 at y = 200 is (4.65,
// 200)–(5.35, 200).
std::vector<Point> marker(int key, double y) {
    return {{key - 0.35, y}, {key + 0.35, y}};
}

// One window is shared by the whole suite. SetUp clears the highest values, the input-pin flags,
// automatic thresholds and any threshold callback left by an earlier test, because each test
// inherits the last one's state.
class KeyChartTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { fx_ = std::make_unique<test::AppFixture>(); }
    static void TearDownTestSuite() { fx_.reset(); }
    void SetUp() override {
        state().keyMaxValue.fill(0);
        state().gpioIsInput.fill(0);
        state().autoThresholdOn = 0;
        chart().updateAutoThreshold = nullptr;
    }

    static TForm1& form() { return fx_->form1(); }
    static SessionState& state() { return fx_->state(); }
    static KeyChart& chart() { return fx_->form1().keyChart(); }
    static QString highestLabel(int key) {
        return form().Label(KeyChart::highestLabelNumber(key))->text();
    }
    static QString currentLabel(int key) {
        return form().Label(KeyChart::currentLabelNumber(key))->text();
    }

    // Static and inline, so it is defined here and lives from SetUpTestSuite to TearDownTestSuite.
    static inline std::unique_ptr<test::AppFixture> fx_;
};

// Series are numbered: Series1 is the bars, 2–17 the red threshold markers, 18–33 the blue release
// markers, and 34–49 the purple highest markers, one per key. series() returns null outside 2–49,
// including 1. Keys 8–15 are labelled K10–K17. A fresh window starts with red at 100, blue at 70
// and no purple segment.
TEST_F(KeyChartTest, IsSetUpWithItsSeriesAndFixedValueAxis) {
    // A fresh window without a kit: the shared one may already have drawn markers, and a kit's
    // readback would move them to its thresholds.
    test::AppFixtureOptions noKit;
    noKit.kitPlugged = false;
    test::AppFixture fresh(noKit);
    KeyChart& c = fresh.form1().keyChart();
    QCustomPlot& plot = c.chart();
    EXPECT_FALSE(plot.legend->visible());
    EXPECT_EQ(plot.interactions(), QCP::Interactions());
    EXPECT_EQ(plot.yAxis->range().lower, 0);
    EXPECT_EQ(plot.yAxis->range().upper, 200);
    EXPECT_EQ(plot.yAxis->label(), QString::fromUtf8("图值差键按摸触"));
    EXPECT_EQ(plot.yAxis->labelFont().pixelSize(), 16);
    auto fixed = plot.yAxis->ticker().dynamicCast<QCPAxisTickerFixed>();
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->tickStep(), 10);

    ASSERT_EQ(c.bars()->data()->size(), 16);
    EXPECT_EQ(c.bars()->objectName(), "Series1");
    EXPECT_EQ(c.bars()->brush().color(), QColor(217, 164, 146));
    auto labels = plot.xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->ticks().value(0), "K00");
    EXPECT_EQ(labels->ticks().value(7), "K07");
    EXPECT_EQ(labels->ticks().value(8), "K10");
    EXPECT_EQ(labels->ticks().value(15), "K17");
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(c.barValue(k), 0);
        EXPECT_EQ(points(c.thresholdSeries(k)), marker(k, 100)) << "key " << k;
        EXPECT_EQ(points(c.releaseSeries(k)), marker(k, 70)) << "key " << k;
        EXPECT_TRUE(points(c.highestSeries(k)).empty());
    }
    // Expected pen for one block of 16 marker series, starting at series number first.
    struct Look {
        int first;
        QColor colour;
        int width;
    };
    for (const Look& look : {Look{2, QColor(255, 0, 0), 3}, Look{18, QColor(0, 0, 255), 3},
                             Look{34, QColor(128, 0, 128), 2}}) {
        for (int n = look.first; n < look.first + 16; ++n) {
            auto* graph = plot.findChild<QCPGraph*>(QStringLiteral("Series%1").arg(n));
            ASSERT_NE(graph, nullptr) << n;
            EXPECT_EQ(graph, c.series(n));
            EXPECT_EQ(graph->pen().color(), look.colour) << n;
            EXPECT_EQ(graph->pen().width(), look.width) << n;
        }
    }
    EXPECT_EQ(c.series(1), nullptr);
    EXPECT_EQ(c.series(50), nullptr);
}

// raw is the reported value and highestBefore the stored highest. The remaining fields are what
// the bar, both labels and the purple marker must show afterwards.
struct ValueCase {
    std::uint16_t raw;
    std::uint32_t highestBefore;
    double bar;
    const char* current;
    const char* highest;
    std::optional<double> purple;  // nullopt: the purple marker is not redrawn
};

class KeyValue : public KeyChartTest, public ::testing::WithParamInterface<ValueCase> {};

// The purple series is cleared first, so a non-empty result proves this call drew it.
TEST_P(KeyValue, ShowsBarLabelsAndHighestMarker) {
    const ValueCase& c = GetParam();
    const int key = 5;
    state().keyMaxValue[key] = c.highestBefore;
    chart().highestSeries(key)->data()->clear();
    chart().showKeyValue(key, c.raw);
    EXPECT_EQ(chart().barValue(key), c.bar);
    EXPECT_EQ(chart().barMark(key), QString::number(c.bar));
    EXPECT_EQ(state().keyValue[key], static_cast<std::uint32_t>(c.bar));
    EXPECT_EQ(currentLabel(key), c.current);
    EXPECT_EQ(highestLabel(key), c.highest);
    if (c.purple)
        EXPECT_EQ(points(chart().highestSeries(key)), marker(key, *c.purple));
    else
        EXPECT_TRUE(points(chart().highestSeries(key)).empty());
}

// The bar is held to 1–199: 0 → 1 and 700 → 199. The highest label is capped at 600, and the
// purple marker at 200. With raw 0 the highest stays "000" and nothing is drawn. A raw value not
// above the stored highest keeps both the label and the marker.
INSTANTIATE_TEST_SUITE_P(
    Values, KeyValue,
    ::testing::Values(ValueCase{0, 0, 1, "001", "000", std::nullopt},
                      ValueCase{5, 0, 5, "005", "005", 5.0},
                      ValueCase{199, 0, 199, "199", "199", 199.0},
                      ValueCase{200, 0, 199, "199", "200", 200.0},
                      ValueCase{700, 0, 199, "199", "600", 200.0},
                      ValueCase{65535, 600, 199, "199", "600", 200.0},
                      // Equal to or below the highest value: highest and marker stay.
                      ValueCase{150, 150, 150, "150", "150", std::nullopt},
                      ValueCase{40, 320, 40, "040", "320", std::nullopt}));

// Keys 16 and −1 are rejected without touching any bar, so the bar data keeps its 16 entries.
TEST_F(KeyChartTest, KeyValueOutsideTheKeysIsIgnored) {
    chart().showKeyValue(16, 50);
    chart().showKeyValue(-1, 50);
    EXPECT_EQ(chart().bars()->data()->size(), 16);
}

// red is the expected threshold marker height; blue is the release marker height, checked only
// when red is set.
struct ThresholdCase {
    std::int32_t threshold;
    std::optional<double> red;  // nullopt: both markers stay
    double blue;
};

class ThresholdMarkers : public KeyChartTest,
                         public ::testing::WithParamInterface<ThresholdCase> {};

// Priming with threshold 10 first lets the nullopt cases prove that nothing moved.
TEST_P(ThresholdMarkers, MoveForThresholdsBelowTheTopOfTheAxis) {
    const ThresholdCase& c = GetParam();
    const int key = 9;
    chart().drawThresholdMarkers(key, 10);  // red 80, blue 60
    chart().drawThresholdMarkers(key, c.threshold);
    EXPECT_EQ(points(chart().thresholdSeries(key)), marker(key, c.red.value_or(80)));
    EXPECT_EQ(points(chart().releaseSeries(key)), marker(key, c.red ? c.blue : 60));
}

// For thresholds 1–24 the red marker sits at 8 × threshold and the blue one at 6 × threshold: 3 →
// 24 and 18. Thresholds 0 and 25 and above are ignored. INT32_MIN gives −2³⁴ and −3 × 2³², which
// do not fit in 32 bits, so the product is not taken in int32.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, ThresholdMarkers,
    ::testing::Values(ThresholdCase{24, 192, 144}, ThresholdCase{3, 24, 18}, ThresholdCase{1, 8, 6},
                      ThresholdCase{12, 96, 72}, ThresholdCase{25, std::nullopt, 0},
                      ThresholdCase{300, std::nullopt, 0}, ThresholdCase{0, std::nullopt, 0},
                      // A wrapped typed value: drawn below the axis.
                      ThresholdCase{-1, -8, -6},
                      ThresholdCase{INT32_MIN, -17179869184.0, -12884901888.0}));

// Key 16 and key 255 both fall outside 0–15. Key 15's markers stand for the whole chart, staying
// as they were.
TEST_F(KeyChartTest, ThresholdMarkersOfAKeyAbove15AreIgnored) {
    const auto before = points(chart().thresholdSeries(15));
    chart().drawThresholdMarkers(16, 5);
    chart().drawThresholdMarkers(255, 5);
    EXPECT_EQ(points(chart().thresholdSeries(15)), before);
}

// Bit k of the touch mask colours name box 2 + k. Key 12 is coloured even though keyCount is 8, so
// the key count does not limit the boxes.
TEST_F(KeyChartTest, TouchMaskColoursAllSixteenNameBoxes) {
    state().keyCount = 8;
    chart().showTouchAndPins(0x1001, 0);  // keys 0 and 12
    EXPECT_EQ(boxColour(form().Edit(2)), touchGreen());
    EXPECT_EQ(boxColour(form().Edit(14)), touchGreen());
    EXPECT_EQ(boxColour(form().Edit(3)), buttonFace());
    chart().showTouchAndPins(0x0002, 0);
    EXPECT_EQ(boxColour(form().Edit(2)), buttonFace());
    EXPECT_EQ(boxColour(form().Edit(14)), buttonFace());
    EXPECT_EQ(boxColour(form().Edit(3)), touchGreen());
}

// Reports with an unchanged touch mask leave the name boxes alone; whatever paints a box between
// two of them, the second one still leaves every box in its mask's colour.
TEST_F(KeyChartTest, AnUnchangedTouchMaskStillMendsBoxesPaintedMeanwhile) {
    // Kept so the palette case can be undone and later tests in the shared window see the usual
    // button face.
    const QPalette applicationPalette = QApplication::palette();
    struct Case {
        const char* name;
        std::function<void()> paint;
    };
    const std::vector<Case> cases{
        {"another hand resets a touched box", [] { setBoxColour(form().Edit(2), buttonFace()); }},
        {"another hand paints an untouched box",
         [] { setBoxColour(form().Edit(17), touchGreen()); }},
        {"a touch report of its own clears a key", [] { chart().showKeyTouched(12, false); }},
        {"a touch report of its own sets a key", [] { chart().showKeyTouched(3, true); }},
        {"a new application palette brings another button face",
         [&] {
             QPalette palette = applicationPalette;
             palette.setColor(QPalette::Button, QColor(200, 180, 40));
             QApplication::setPalette(palette);
         }},
        {"the application palette comes back",
         [&] { QApplication::setPalette(applicationPalette); }},
    };
    // Bits 0 and 12 set.
    constexpr std::uint16_t mask = 0x1001;  // keys 0 and 12
    for (const Case& c : cases) {
        // The first call sets the baseline. The second, with the same mask, must still repaint
        // whatever paint() changed.
        chart().showTouchAndPins(mask, 0);
        c.paint();
        chart().showTouchAndPins(mask, 0);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(boxColour(form().Edit(2 + k)), (mask >> k) & 1U ? touchGreen() : buttonFace())
                << c.name << ", key " << k;
    }
    // Restored once more after the loop so the shared window leaves this test with the
    // application's own palette.
    QApplication::setPalette(applicationPalette);
}

// 0x8005 touches keys 0, 2 and 15. The callback runs for each of them only once autoThresholdOn is
// set, in ascending key order.
TEST_F(KeyChartTest, AutomaticThresholdsRunForTouchedKeysOnlyWhileOn) {
    std::vector<int> refined;
    chart().updateAutoThreshold = [&](int key) { refined.push_back(key); };
    chart().showTouchAndPins(0x8005, 0);
    EXPECT_TRUE(refined.empty());
    state().autoThresholdOn = 1;
    chart().showTouchAndPins(0x8005, 0);
    EXPECT_EQ(refined, (std::vector<int>{0, 2, 15}));
}

// The pin mask bit k is pin k's level. Input pins get "  H" or "  L" with two spaces and the level
// colour. The output pin 4 keeps the three-space text and colour it was given before the report.
TEST_F(KeyChartTest, InputPinsShowTheirLevelAndOutputPinsKeepTheirBoxes) {
    state().gpioIsInput[3] = 1;
    state().gpioIsInput[12] = 1;
    QLineEdit* pin3 = form().Edit(53);
    QLineEdit* pin12 = form().Edit(62);
    QLineEdit* pin4 = form().Edit(54);
    pin4->setText(QStringLiteral("   H"));
    setBoxColour(pin4, levelRed());
    chart().showTouchAndPins(0, 0x0008);  // pin 3 high, pin 12 low, pin 4 (output) low
    EXPECT_EQ(pin3->text(), "  H");
    EXPECT_EQ(boxColour(pin3), levelRed());
    EXPECT_EQ(pin12->text(), "  L");
    EXPECT_EQ(boxColour(pin12), touchGreen());
    EXPECT_EQ(pin4->text(), "   H");
    EXPECT_EQ(boxColour(pin4), levelRed());
    chart().showTouchAndPins(0, 0x1000);
    EXPECT_EQ(pin3->text(), "  L");
    EXPECT_EQ(pin12->text(), "  H");
}

// Every bar returns to 1, the same as a reported 0 gives, and its mark reads "1".
TEST_F(KeyChartTest, ResetPutsEveryBarBackToOne) {
    for (int k = 0; k < 16; ++k) chart().showKeyValue(k, static_cast<std::uint16_t>(20 + k));
    chart().resetKeyBars();
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(chart().barValue(k), 1) << k;
        EXPECT_EQ(chart().barMark(k), "1") << k;
    }
}

// replotNow first clears any pending replot. The 1000 reports must then cause no replot by
// themselves, only set the pending flag. The counting object is the connection's context, so the
// slot is disconnected when the test ends and does not outlive its captured counter in the shared
// window.
TEST_F(KeyChartTest, ReplotsOncePerFrameNotPerCall) {
    chart().replotNow();
    int replots = 0;
    QObject counting;
    QObject::connect(&chart().chart(), &QCustomPlot::afterReplot, &counting, [&] { ++replots; });
    for (int report = 0; report < 1000; ++report) {
        for (int k = 0; k < 16; ++k)
            chart().showKeyValue(k, static_cast<std::uint16_t>((report + k) % 250));
        chart().showTouchAndPins(static_cast<std::uint16_t>(report), 0);
        chart().drawThresholdMarkers(static_cast<std::uint8_t>(report % 16), report % 24 + 1);
    }
    EXPECT_EQ(replots, 0);
    EXPECT_TRUE(chart().replotPending());
    chart().replotNow();
    EXPECT_EQ(replots, 1);
    EXPECT_FALSE(chart().replotPending());
}

// ---- Drawing at the display rate --------------------------------------------------------------

TEST_F(KeyChartTest, LiveValuesHaveABufferedLayerOfTheirOwn) {
    // All 48 marker series and the bars share the buffered live layer, so a frame can redraw it
    // without a whole replot.
    QCPLayer* live = chart().liveLayer();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->mode(), QCPLayer::lmBuffered);
    EXPECT_EQ(chart().bars()->layer(), live);
    for (int n = 2; n <= 49; ++n) EXPECT_EQ(chart().series(n)->layer(), live) << n;
    // Grid and axes stay on the chart's own layers, drawn only by a whole replot.
    EXPECT_NE(chart().chart().xAxis->layer(), live);
    EXPECT_NE(chart().chart().yAxis->grid()->layer(), live);
}

// After a replot, repeating the same values and the same threshold leaves no frame pending. Moving
// key 4 from 44 to 41 asks for one.
TEST_F(KeyChartTest, AReportThatChangesNothingVisibleAsksForNoFrame) {
    for (int k = 0; k < 16; ++k) chart().showKeyValue(k, static_cast<std::uint16_t>(40 + k));
    chart().drawThresholdMarkers(3, 7);
    chart().replotNow();
    ASSERT_FALSE(chart().replotPending());
    for (int k = 0; k < 16; ++k) chart().showKeyValue(k, static_cast<std::uint16_t>(40 + k));
    chart().drawThresholdMarkers(3, 7);
    chart().showTouchAndPins(0, 0);
    EXPECT_FALSE(chart().replotPending());
    chart().showKeyValue(4, 41);
    EXPECT_TRUE(chart().replotPending());
}

// keyMaxValue was cleared in SetUp, so the highest label follows the newest value. settleUntil
// runs the event loop until the frame has happened. chartFrames then grows by exactly one, however
// many values came in between.
TEST_F(KeyChartTest, ValueLabelsChangeAtOnceAndArePaintedWithTheNextFrame) {
    chart().replotNow();
    QLabel* current = form().Label(KeyChart::currentLabelNumber(6));
    QLabel* highest = form().Label(KeyChart::highestLabelNumber(6));
    chart().showKeyValue(6, 123);
    chart().showKeyValue(6, 124);
    EXPECT_EQ(current->text(), "124");
    EXPECT_EQ(highest->text(), "124");
    EXPECT_EQ(state().keyValue[6], 124U);
    EXPECT_FALSE(current->updatesEnabled());  // held until the frame
    const long frames = chart().chartFrames();
    ASSERT_TRUE(fx_->settleUntil([&] { return !chart().replotPending(); }));
    EXPECT_TRUE(current->updatesEnabled());
    EXPECT_TRUE(highest->updatesEnabled());
    EXPECT_EQ(chart().chartFrames(), frames + 1);
}

// 1600 value changes between two frames make one frame. The last report (199) leaves key 7 at (199
// × 7 + 7) % 190 = 1400 % 190 = 70.
TEST_F(KeyChartTest, ManyReportsBetweenTwoFramesMakeOneFrame) {
    chart().replotNow();
    for (int report = 0; report < 200; ++report)
        for (int k = 0; k < 8; ++k)
            chart().showKeyValue(k, static_cast<std::uint16_t>((report * 7 + k) % 190));
    const long frames = chart().chartFrames();
    ASSERT_TRUE(fx_->settleUntil([&] { return !chart().replotPending(); }));
    EXPECT_EQ(chart().chartFrames(), frames + 1);
    EXPECT_EQ(chart().barValue(7), (199 * 7 + 7) % 190);
}

// In wholeChart mode a report leads to afterReplot at least twice. In changedLayer mode the frame
// only redraws the layer, so afterReplot never fires. Labels update in both modes.
TEST_F(KeyChartTest, TheWholeChartWayStaysSelectableAndReplotsEverything) {
    int replots = 0;
    QObject counting;
    QObject::connect(&chart().chart(), &QCustomPlot::afterReplot, &counting, [&] { ++replots; });
    chart().setRedraw(KeyChart::Redraw::wholeChart);
    chart().showKeyValue(2, 77);
    EXPECT_EQ(currentLabel(2), "077");
    ASSERT_TRUE(fx_->settleUntil([&] { return !chart().replotPending(); }));
    EXPECT_GE(replots, 2);  // the switch's own replot, then the frame
    chart().setRedraw(KeyChart::Redraw::changedLayer);
    replots = 0;
    chart().showKeyValue(2, 78);
    ASSERT_TRUE(fx_->settleUntil([&] { return !chart().replotPending(); }));
    EXPECT_EQ(replots, 0);  // a layer redraw, no whole replot
    EXPECT_EQ(currentLabel(2), "078");
}

// The replot after 30 ensures the label already reads "030". Between holdTexts(true) and
// holdTexts(false), only the last of the two reports reaches the label, at the next frame.
TEST_F(KeyChartTest, TextsOfARunOfReportsAreWrittenOnceWithTheNextFrame) {
    chart().replotNow();
    QLabel* current = form().Label(KeyChart::currentLabelNumber(9));
    chart().showKeyValue(9, 30);
    chart().replotNow();
    ASSERT_EQ(current->text(), "030");
    chart().holdTexts(true);
    chart().showKeyValue(9, 51);
    chart().showKeyValue(9, 52);
    chart().holdTexts(false);
    // The figures are applied at once; only their texts wait for the frame.
    EXPECT_EQ(state().keyValue[9], 52U);
    EXPECT_EQ(chart().barValue(9), 52);
    EXPECT_EQ(chart().barMark(9), "52");
    EXPECT_EQ(current->text(), "030");
    EXPECT_TRUE(chart().replotPending());
    ASSERT_TRUE(fx_->settleUntil([&] { return !chart().replotPending(); }));
    EXPECT_EQ(current->text(), "052");
    EXPECT_EQ(highestLabel(9), "052");
    EXPECT_EQ(chart().barMark(9), "52");
}

// A frame paints only the bands of the keys that changed, over a merged picture of everything
// below the live layer. Whatever the values did, the screen must then show exactly what a whole
// repaint of the chart shows.
TEST_F(KeyChartTest, FramesThatPaintOnlyChangedBandsLeaveTheSameScreenAsAWholeRepaint) {
    // The window must be shown for the screen grab to hold the chart. The fixed seed 7 makes the
    // value walk the same on every run.
    form().show();
    auto* plot = dynamic_cast<LiveLayerPlot*>(&chart().chart());
    ASSERT_NE(plot, nullptr);
    chart().replotNow();
    ASSERT_TRUE(fx_->settleUntil([&] { return !chart().replotPending(); }));
    std::mt19937 random(7);
    const long directBefore = plot->directPaints();
    for (int frame = 0; frame < 40; ++frame) {
        chart().holdTexts(true);
        for (int report = 0; report < 5; ++report) {
            for (int k = 0; k < 16; ++k) {
                // Small steps mostly, now and then a jump across the chart or to its top.
                const int step = static_cast<int>(random() % 100);
                const auto now = static_cast<int>(chart().barValue(k));
                int next = step < 80 ? now + static_cast<int>(random() % 7) - 3
                                     : static_cast<int>(random() % 260);
                chart().showKeyValue(k, static_cast<std::uint16_t>(std::clamp(next, 0, 300)));
            }
        }
        // Frames 4, 13, 22 and 31 also move one key's threshold markers, so marker changes are
        // mixed into the band painting.
        if (frame % 9 == 4)
            chart().drawThresholdMarkers(static_cast<std::uint8_t>(frame % 16), frame % 24 + 1);
        chart().holdTexts(false);
        ASSERT_TRUE(fx_->settleUntil([&] { return !chart().replotPending(); }));
        QCoreApplication::sendPostedEvents();  // the paint of the frame's bands
    }
    // directPaints must grow, so the band path really ran and the comparison below tests it.
    EXPECT_GT(plot->directPaints(), directBefore);

    QCustomPlot& widget = chart().chart();
    const QPoint origin = widget.mapTo(widget.window(), QPoint(0, 0));
    const QImage onScreen = widget.screen()
                                ->grabWindow(widget.window()->winId(), origin.x(), origin.y(),
                                             widget.width(), widget.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    // grab() paints the whole chart afresh, which is the reference the screen is compared with
    // pixel by pixel.
    const QImage repainted = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), repainted.size());
    int differing = 0;
    for (int y = 0; y < onScreen.height(); ++y)
        for (int x = 0; x < onScreen.width(); ++x)
            differing += onScreen.pixel(x, y) != repainted.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// Five live-value frames must not redo the merged lower picture, yet each adds a direct paint.
// Only replotNow rebuilds the picture, adding exactly one merge.
TEST_F(KeyChartTest, OnlyAWholeReplotMergesTheLowerPicturesAgain) {
    form().show();
    auto* plot = dynamic_cast<LiveLayerPlot*>(&chart().chart());
    ASSERT_NE(plot, nullptr);
    chart().replotNow();
    plot->repaint();
    const long merges = plot->merges();
    const long paints = plot->directPaints();
    for (int n = 0; n < 5; ++n) {
        chart().showKeyValue(3, static_cast<std::uint16_t>(60 + n));
        ASSERT_TRUE(fx_->settleUntil([&] { return !chart().replotPending(); }));
        plot->repaint();
    }
    EXPECT_EQ(plot->merges(), merges);
    EXPECT_GE(plot->directPaints(), paints + 5);
    chart().replotNow();
    plot->repaint();
    EXPECT_EQ(plot->merges(), merges + 1);
}

// ---- Long name-box texts on the key axis ---------------------------------------------------

TEST_F(KeyChartTest, PadCapacitanceReadsInFullUnderTheKeyLabel) {
    // Chip code 2 with sensitivity 2. The report puts raw 0x03E8 = 1000 into pads 0 and 1, and
    // each shows "13.868pF". The box keeps its 38-pixel width, and the axis label adds the value
    // as a second line under the key name.
    state().chipCode = 2;
    state().sensitivity = 2;
    fx_->applyReport(
        test::AppFixture::makeReport(0xB6, {{7, 0x03}, {8, 0xE8}, {9, 0x03}, {10, 0xE8}}));
    KeyChartNotes& notes = chart().notes();
    // The box keeps the specified text; the axis repeats it whole.
    EXPECT_EQ(form().Edit(2)->text(), "13.868pF");
    EXPECT_EQ(form().Edit(2)->width(), 38);
    EXPECT_EQ(notes.keyAxisLabel(0), "K00\n13.868pF");
    EXPECT_EQ(notes.keyAxisLabel(1), "K01\n13.868pF");
    // A name that fits its box is not repeated; replacing a long text with it drops the caption.
    form().Edit(2)->setText(QStringLiteral("K00"));
    EXPECT_EQ(notes.keyAxisLabel(0), "K00");
    form().Edit(4)->setText(QStringLiteral("K02"));
    EXPECT_EQ(notes.keyAxisLabel(2), "K02");
    form().Edit(3)->setText(QStringLiteral("K01"));
    // Name box 3 and chip code 1 are put back so later tests in the shared window start from short
    // names.
    state().chipCode = 1;
}

// The window is set to its design width. The resize event is sent by hand because the window may
// be hidden. The slot is the pixel width of one key unit, and the widest capacitance must fit
// inside it.
TEST_F(KeyChartTest, TheLongestCapacitanceFitsItsKeySlotAtTheDesignWidth) {
    TForm1& f = form();
    f.resize(1101, 694 + TForm1::statusStripHeight);
    QResizeEvent event(f.size(), f.size());
    QCoreApplication::sendEvent(&f, &event);
    form().Edit(9)->setText(QStringLiteral("88.888pF"));
    QCustomPlot& plot = chart().chart();
    // A hidden chart takes its new size on showing; take it now.
    plot.setViewport(plot.rect());
    plot.replot();
    const double slot = plot.xAxis->coordToPixel(8.5) - plot.xAxis->coordToPixel(7.5);
    const QFontMetrics metrics(plot.xAxis->tickLabelFont());
    EXPECT_LT(metrics.horizontalAdvance(QStringLiteral("88.888pF")), slot);
    // Key 7's usual name is restored for later tests.
    form().Edit(9)->setText(QStringLiteral("K07"));
}

// ---- The waveform stream note ----------------------------------------------------------------

TEST_F(KeyChartTest, SaysTheBarsStandStillWhileTheWaveformWindowIsOpen) {
    // Button 3 toggles the waveform window. The note sits on the live layer and appears exactly
    // while the window streams. Closing the window also hides the note and clears liveViewOn.
    KeyChartNotes& notes = chart().notes();
    QPushButton* view = form().Button(3);
    EXPECT_FALSE(notes.streamNoteShown());
    view->click();  // opens the waveform window: the kit streams waveforms
    EXPECT_TRUE(notes.streamNoteShown());
    EXPECT_EQ(notes.streamNote()->layer(), chart().liveLayer());
    EXPECT_EQ(notes.streamNote()->text(), KeyChartNotes::streamNoteText());
    view->click();  // hidden again: key values come back
    EXPECT_FALSE(notes.streamNoteShown());
    view->click();
    EXPECT_TRUE(notes.streamNoteShown());
    fx_->form3().close();  // the close box stops the stream too
    EXPECT_FALSE(notes.streamNoteShown());
    EXPECT_EQ(state().liveViewOn, 0);
}

}  // namespace
}  // namespace quor
