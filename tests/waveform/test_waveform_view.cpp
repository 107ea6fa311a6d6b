// The waveform chart as an instrument, on the whole application: the time axis, zoom and pan by
// wheel, drag and keys, the newest-seconds window, cursors, legend, the exports, the sample spans
// for the statistics, and the marks of ticked channels that are not fed.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <fstream>
#include <sstream>

#include "app/application.h"
#include "keychart/key_chart.h"
#include "keychart/key_chart_image_button.h"
#include "mainwindow/tform1.h"
#include "tests/support/live_display_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_helpers.h"
#include "tuning/core/analyze_command.h"
#include "waveform/tform3.h"
#include "waveform/waveform_exports.h"
#include "waveform/waveform_plottable.h"
#include "waveform/waveform_stats_panel.h"
#include "waveform/waveform_unfed_marks.h"
#include "waveform/waveform_view.h"

namespace quor::test {
namespace {

class WaveformViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { fx_ = new AppFixture(); }
    static void TearDownTestSuite() {
        delete fx_;
        fx_ = nullptr;
    }

    void SetUp() override {
        TForm3& w = form();
        w.hide();
        QCloseEvent close;
        QCoreApplication::sendEvent(&w, &close);
        w.displayPaused = 0;
        w.restartPending.fill(0);
        SessionState& s = fx().state();
        s.chipCode = 1;
        s.r5qSelected = 0;
        s.liveViewOn = 0;
        view().setCursorsShown(false);
        view().setLegendShown(false);
        view().setImportedReportRate(std::nullopt);
        view().showFullView();
        now_ = 0;
        view().setClock([] { return now_; });
        // A new recording: the next report is sample 1.
        fx().form1().waveformLog().clear();
        fx().dialogs.answers.clear();
        fx().dialogs.requests.clear();
        fx().boxes.shown.clear();
        // Shown, so that the chart has its size and lays its axes out as on screen.
        w.show();
        w.replotNow();
    }

    static AppFixture& fx() { return *fx_; }
    static TForm3& form() { return fx_->form3(); }
    static WaveformView& view() { return form().view(); }
    static QCustomPlot& chart() { return *form().Chart1; }
    static void tick(int k, bool on = true) { form().CheckBox(k + 1)->setChecked(on); }

    // `count` reports, `gapNs` apart; channel k carries value(k, n) in the recording's sample n.
    template <typename Value>
    static void feedNumbered(int count, Value value, std::int64_t gapNs = 1'000'000) {
        for (int i = 0; i < count; ++i) {
            const auto n = static_cast<int>(fx_->form1().waveformLog().sampleCount()) + 1;
            std::array<std::uint16_t, 16> values{};
            for (int k = 0; k < 16; ++k)
                values[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(value(k, n));
            now_ += gapNs;
            fx_->applyReport(waveformReport(values));
        }
        form().replotNow();
    }

    // `count` reports one millisecond apart; channel k carries first + i + 100 k.
    static void feed(int count, std::uint16_t first = 0) {
        for (int i = 0; i < count; ++i) {
            std::array<std::uint16_t, 16> values{};
            for (std::size_t k = 0; k < 16; ++k)
                values[k] = static_cast<std::uint16_t>(first + i + 100 * k);
            now_ += 1'000'000;
            fx_->applyReport(waveformReport(values));
        }
        form().replotNow();
    }

    static QCPRange xRange() { return chart().xAxis->range(); }
    static QCPRange yRange() { return chart().yAxis->range(); }
    static QPointF pixelAt(double x, double y) {
        return {chart().xAxis->coordToPixel(x), chart().yAxis->coordToPixel(y)};
    }

    static void wheel(QPointF at, int notches, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWheelEvent event(at, chart().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&chart(), &event);
    }
    static void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent event(type, at, chart().mapToGlobal(at), Qt::LeftButton, held, mods);
        QCoreApplication::sendEvent(&chart(), &event);
    }
    static void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
        mouse(QEvent::MouseMove, to, Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
    }
    static void key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, code, mods);
        QCoreApplication::sendEvent(&chart(), &event);
    }
    static QAction* action(const char* name) {
        return view().contextMenu()->findChild<QAction*>(QString::fromLatin1(name));
    }

    static AppFixture* fx_;
    static std::int64_t now_;
};

AppFixture* WaveformViewTest::fx_ = nullptr;
std::int64_t WaveformViewTest::now_ = 0;

TEST_F(WaveformViewTest, DefaultViewSpansAllPointsOfTheVisibleLines) {
    tick(3);
    tick(5);
    feed(200);
    EXPECT_TRUE(view().fullView());
    EXPECT_DOUBLE_EQ(xRange().lower, 0);
    EXPECT_DOUBLE_EQ(xRange().upper, 200);
    EXPECT_DOUBLE_EQ(yRange().lower, 300);   // K03's first sample
    EXPECT_DOUBLE_EQ(yRange().upper, 1300);  // the start point
    EXPECT_FALSE(chart().legend->visible());
    EXPECT_EQ(view().visibleSampleSpan(), (SampleSpan{0, 201}));
    EXPECT_FALSE(view().cursorSampleSpan());
}

TEST_F(WaveformViewTest, WheelZoomsTimeAroundThePointerAndCtrlWheelZoomsValues) {
    tick(0);
    feed(400);
    const QCPRange values = yRange();
    const QPointF at = pixelAt(100, 500);
    wheel(at, 2);
    EXPECT_FALSE(view().fullView());
    EXPECT_NEAR(xRange().size(), 400 * 0.64, 1e-6);
    // The pointer's time keeps its place in the span (the axis labels may change its pixel).
    EXPECT_NEAR((100 - xRange().lower) / xRange().size(), 0.25, 1e-9);
    EXPECT_LT(yRange().size(), values.size()) << "values fit the zoomed span";

    const QCPRange time = xRange();
    const QCPRange before = yRange();
    const QPointF valueAt = pixelAt(200, 150);
    wheel(valueAt, 1, Qt::ControlModifier);
    EXPECT_EQ(xRange(), time);
    EXPECT_NEAR(yRange().size(), before.size() * 0.8, 1e-6);
    EXPECT_NEAR(chart().yAxis->pixelToCoord(valueAt.y()), 150, 1e-6);
    EXPECT_TRUE(chart().yAxis->range().contains(150));

    wheel(at, -2);
    EXPECT_NEAR(xRange().size(), 400 * 0.64 / 0.64, 1e-6);

    // A double click is back to the full automatic view.
    mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    EXPECT_TRUE(view().fullView());
    EXPECT_EQ(xRange(), QCPRange(0, 400));
}

TEST_F(WaveformViewTest, DragPansTimeAndCtrlDragPansValues) {
    tick(2);
    feed(1000);
    wheel(pixelAt(500, 500), 3);
    const QCPRange time = xRange();
    const double perPixel = time.size() / chart().axisRect()->width();
    drag(pixelAt(500, 500), pixelAt(500, 500) + QPointF(-100, 30));
    EXPECT_NEAR(xRange().lower, time.lower + 100 * perPixel, 1e-6);
    EXPECT_NEAR(xRange().size(), time.size(), 1e-6);

    const QCPRange shifted = xRange();
    const QCPRange values = yRange();
    const double valuesPerPixel = values.size() / chart().axisRect()->height();
    drag(pixelAt(500, 500), pixelAt(500, 500) + QPointF(0, 40), Qt::ControlModifier);
    EXPECT_EQ(xRange(), shifted);
    EXPECT_NEAR(yRange().lower, values.lower + 40 * valuesPerPixel, 1e-6);

    // A click without movement changes nothing.
    const QCPRange still = xRange();
    drag(pixelAt(600, 500), pixelAt(600, 500));
    EXPECT_EQ(xRange(), still);
}

TEST_F(WaveformViewTest, KeysZoomPanAndReturnToTheFullView) {
    tick(5);
    feed(1000);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        double timeWidth;   // expected width after the key, from a width of 1000
        double timeShift;   // of the lower edge
        bool valuesChange;  // else the values follow the time span
    };
    const Case cases[] = {
        {Qt::Key_Plus, Qt::NoModifier, 800, 100, false},
        {Qt::Key_Minus, Qt::NoModifier, 1250, -125, false},
        {Qt::Key_Right, Qt::NoModifier, 1000, 100, false},
        {Qt::Key_Left, Qt::NoModifier, 1000, -100, false},
        {Qt::Key_Up, Qt::NoModifier, 1000, 0, true},
        {Qt::Key_Plus, Qt::ControlModifier, 1000, 0, true},
    };
    for (const Case& c : cases) {
        view().showFullView();
        const QCPRange values = yRange();
        key(c.key, c.mods);
        EXPECT_NEAR(xRange().size(), c.timeWidth, 1e-6) << c.key;
        EXPECT_NEAR(xRange().lower, c.timeShift, 1e-6) << c.key;
        if (c.valuesChange) {
            EXPECT_NE(yRange(), values) << c.key;
        }
        key(Qt::Key_Home);
        EXPECT_TRUE(view().fullView()) << c.key;
        EXPECT_EQ(xRange(), QCPRange(0, 1000));
    }
}

TEST_F(WaveformViewTest, TimeAxisShowsSecondsAtTheMeasuredRateAndSamplesWithoutOne) {
    tick(0);
    feed(500);
    EXPECT_FALSE(view().reportRate()) << "half a second is not enough to measure";
    EXPECT_EQ(chart().xAxis->label(), QStringLiteral("样本"));
    feed(1600);
    ASSERT_TRUE(view().reportRate());
    EXPECT_DOUBLE_EQ(*view().reportRate(), 1000);
    EXPECT_EQ(chart().xAxis->label(), QStringLiteral("时间 (秒)"));
    const QVector<double> ticks = chart().xAxis->tickVector();
    const QVector<QString> labels = chart().xAxis->tickVectorLabels();
    ASSERT_GE(ticks.size(), 2);
    for (int i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(labels[i].toDouble(), ticks[i] / 1000) << labels[i].toStdString();
    }
    EXPECT_TRUE(labels.contains(QStringLiteral("1.0")) || labels.contains(QStringLiteral("1")));
}

TEST_F(WaveformViewTest, ImportedDataShowsSampleNumbersOrTheRecordedRate) {
    TempDir dir;
    const auto file = dir.path() / "in.txt";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 600; ++i) {
            std::array<std::uint16_t, 16> v{};
            v.fill(static_cast<std::uint16_t>(i));
            std::string line;
            static const char digits[] = "0123456789ABCDEF";
            for (std::uint8_t b : waveformReport(v)) {
                line += digits[b >> 4];
                line += digits[b & 15];
            }
            line[0] = line[1] = '0';
            out << line << "\r\n";
        }
    }
    feed(1500);  // a live rate is known, but it is not the file's
    fx().dialogs.answers.push_back({true, qpath(file)});
    form().Button(4)->click();
    tick(1);
    form().replotNow();
    EXPECT_FALSE(view().reportRate());
    EXPECT_EQ(chart().xAxis->label(), QStringLiteral("样本"));
    EXPECT_EQ(xRange(), QCPRange(0, 600));

    form().setImportedReportRate(200);
    EXPECT_DOUBLE_EQ(*view().reportRate(), 200);
    EXPECT_EQ(chart().xAxis->label(), QStringLiteral("时间 (秒)"));
    for (double bad : {0.0, -5.0, std::nan("")}) {
        form().setImportedReportRate(bad);
        EXPECT_FALSE(view().reportRate()) << bad;
    }

    // Zoom and cursors on imported data.
    view().zoomTime(0.5);
    EXPECT_NEAR(xRange().size(), 300, 1e-6);
    view().setCursorsShown(true);
    view().setCursor(0, 10);
    view().setCursor(1, 20);
    EXPECT_TRUE(view().cursorReadout().contains(QStringLiteral("K01   A: 9   B: 19   Δ: 10")))
        << view().cursorReadout().toStdString();
}

TEST_F(WaveformViewTest, FollowShowsTheNewestSecondsWhileLive) {
    tick(0);
    feed(3000);
    action("actionFollow1")->trigger();
    ASSERT_EQ(view().followSeconds(), 1.0);
    EXPECT_TRUE(action("actionFollow1")->isChecked());
    EXPECT_EQ(xRange(), QCPRange(2000, 3000));
    feed(500, 3000);
    EXPECT_EQ(xRange(), QCPRange(2500, 3500));
    // Values fit the window: K00 carries 2500.. in it, never the start point 1300.
    EXPECT_GE(yRange().lower, 2400);

    // Paused, the window stays on the newest sample held.
    form().Button(2)->click();
    feed(100);
    EXPECT_EQ(xRange(), QCPRange(2500, 3500));
    form().Button(2)->click();

    // A zoom ends following; F toggles it back on with the last choice.
    wheel(pixelAt(3000, 2800), 1);
    EXPECT_FALSE(view().followSeconds());
    key(Qt::Key_F);
    EXPECT_EQ(view().followSeconds(), 1.0);
    key(Qt::Key_F);
    EXPECT_FALSE(view().followSeconds());
}

TEST_F(WaveformViewTest, CursorsShowTimesValuesAndDifferencesAndGiveTheStatisticsSpan) {
    tick(0);
    tick(4);
    feed(2000);
    QSignalSpy spans(&view(), &WaveformView::sampleSpansChanged);
    key(Qt::Key_C);
    ASSERT_TRUE(view().cursorsShown());
    EXPECT_TRUE(action("actionCursors")->isChecked());
    view().setCursor(0, 1000);
    view().setCursor(1, 1500.4);
    // Sample x carries x - 1 (+ 400 on K04); the rate is 1000 reports/s.
    const QString readout = view().cursorReadout();
    EXPECT_TRUE(
        readout.contains(QStringLiteral("光标 A: 1.000 s    光标 B: 1.500 s    间隔: 0.500 s")))
        << readout.toStdString();
    EXPECT_TRUE(readout.contains(QStringLiteral("K00   A: 999   B: 1499   Δ: 500")));
    EXPECT_TRUE(readout.contains(QStringLiteral("K04   A: 1399   B: 1899   Δ: 500")));
    EXPECT_FALSE(readout.contains(QStringLiteral("K01")));
    EXPECT_EQ(view().cursorSampleSpan(), (SampleSpan{1000, 1501}));
    EXPECT_GE(spans.count(), 1);

    // Dragging cursor B with the mouse; a cursor past the end reads "-".
    const int before = static_cast<int>(spans.count());
    drag(pixelAt(1500, 500), pixelAt(1800, 500));
    EXPECT_NEAR(view().cursor(1), 1800, 1.0);
    EXPECT_EQ(xRange(), QCPRange(0, 2000)) << "a cursor drag does not pan";
    EXPECT_GT(spans.count(), before);
    view().setCursor(1, 2500);
    EXPECT_TRUE(view().cursorReadout().contains(QStringLiteral("K00   A: 999   B: -   Δ: -")));
    EXPECT_EQ(view().cursorSampleSpan(), (SampleSpan{1000, 2001}));

    // Keys move them: Shift moves A, Alt moves B, by a hundredth of the view.
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view().cursor(0), 1020);
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(view().cursor(1), 2480);

    // Zooming changes the visible span and says so.
    const int beforeZoom = static_cast<int>(spans.count());
    view().zoomTime(0.5);
    EXPECT_EQ(view().visibleSampleSpan(), (SampleSpan{500, 1501}));
    EXPECT_EQ(spans.count(), beforeZoom + 1);

    key(Qt::Key_C);
    EXPECT_FALSE(view().cursorsShown());
    EXPECT_FALSE(view().cursorSampleSpan());
}

TEST_F(WaveformViewTest, CursorsWithoutARateShowSampleNumbers) {
    tick(0);
    fx().applyReport(waveformReportAll(7));
    fx().applyReport(waveformReportAll(9));
    form().replotNow();
    view().setCursorsShown(true);
    view().setCursor(0, 1);
    view().setCursor(1, 2);
    EXPECT_TRUE(view().cursorReadout().startsWith(
        QStringLiteral("光标 A: 第 1 点    光标 B: 第 2 点    间隔: 1 点")))
        << view().cursorReadout().toStdString();
    EXPECT_TRUE(view().cursorReadout().contains(QStringLiteral("K00   A: 7   B: 9   Δ: 2")));
}

TEST_F(WaveformViewTest, LegendListsTheShownChannelsAndCanBeHidden) {
    tick(0);
    tick(9);
    feed(10);
    key(Qt::Key_L);
    EXPECT_TRUE(chart().legend->visible());
    EXPECT_TRUE(action("actionLegend")->isChecked());
    ASSERT_EQ(chart().legend->itemCount(), 2);
    tick(15);
    form().replotNow();
    EXPECT_EQ(chart().legend->itemCount(), 3);
    action("actionLegend")->trigger();
    EXPECT_FALSE(chart().legend->visible());
}

TEST_F(WaveformViewTest, CsvExportsTheShownChannelsOfTheVisibleSpanOrAll) {
    tick(0);
    tick(10);
    feed(50);
    TempDir dir;
    const auto visible = dir.path() / "visible.csv";
    const auto all = dir.path() / "all.csv";
    view().zoomTime(0.2, 25);  // samples 20..30
    ASSERT_EQ(view().visibleSampleSpan(), (SampleSpan{20, 31}));
    fx().dialogs.answers.push_back({true, qpath(visible)});
    action("actionExportVisibleCsv")->trigger();
    fx().dialogs.answers.push_back({true, qpath(all)});
    action("actionExportAllCsv")->trigger();
    ASSERT_EQ(fx().dialogs.requests.size(), 2u);
    EXPECT_EQ(fx().dialogs.requests[0].proposedName, QStringLiteral("waveform.csv"));

    std::string expected = "sample,K00,K12\r\n";
    for (int x = 20; x <= 30; ++x)
        expected += std::to_string(x) + "," + std::to_string(x - 1) + "," +
                    std::to_string(x - 1 + 1000) + "\r\n";
    EXPECT_EQ(fileText(visible), expected);
    const std::string whole = fileText(all);
    EXPECT_EQ(whole.rfind("sample,K00,K12\r\n1,10,1000\r\n2,1,1001\r\n", 0), 0u);
    EXPECT_NE(whole.find("\r\n50,49,1049\r\n"), std::string::npos);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 51);

    // Lines of different lengths leave empty fields; a cancelled dialog writes nothing.
    tick(3);
    fx().applyReport(waveformReportAll(5));
    const auto ragged = dir.path() / "ragged.csv";
    fx().dialogs.answers.push_back({true, qpath(ragged)});
    view().exports().exportCsv(SampleSpan{49, 52});
    // K03's start point stands at sample 50 but is no sample; its first sample is the report
    // that gives the others theirs at 51.
    EXPECT_EQ(fileText(ragged), "sample,K00,K03,K12\r\n49,48,,1048\r\n50,49,,1049\r\n51,5,5,5\r\n");
    EXPECT_FALSE(view().exports().exportCsv(std::nullopt));
    EXPECT_TRUE(fx().boxes.shown.empty());
}

TEST_F(WaveformViewTest, ChartImagesAreWrittenAsPngOrSvgAndFailuresAreReported) {
    tick(0);
    feed(100);
    TempDir dir;
    const auto png = dir.path() / "chart.png";
    const auto svg = dir.path() / "chart.svg";
    fx().dialogs.answers.push_back({true, qpath(png)});
    action("actionExportImage")->trigger();
    fx().dialogs.answers.push_back({true, qpath(svg)});
    EXPECT_EQ(fileText(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
#ifdef QUOR_SVG_EXPORT
    EXPECT_TRUE(view().exports().exportImage());
    EXPECT_NE(fileText(svg).find("<svg"), std::string::npos);
    EXPECT_EQ(fx().dialogs.requests.at(0).filter, QStringLiteral("*.png|*.svg"));
#else
    // A build without SVG support offers PNG only and says why a typed ".svg" is not written.
    EXPECT_FALSE(view().exports().exportImage());
    EXPECT_FALSE(std::filesystem::exists(svg));
    EXPECT_EQ(fx().dialogs.requests.at(0).filter, QStringLiteral("*.png"));
    ASSERT_EQ(fx().boxes.shown.size(), 1u);
    fx().boxes.shown.clear();
#endif

    const auto missing = dir.path() / "no-such-folder" / "chart.png";
    fx().dialogs.answers.push_back({true, qpath(missing)});
    EXPECT_FALSE(view().exports().exportImage());
    ASSERT_EQ(fx().boxes.shown.size(), 1u);
    EXPECT_TRUE(fx().boxes.shown[0].text.contains(qpath(missing)));
    EXPECT_FALSE(std::filesystem::exists(missing));
    fx().dialogs.answers.push_back({true, qpath(dir.path() / "no-such-folder" / "x.csv")});
    EXPECT_FALSE(view().exports().exportCsv(std::nullopt));
    EXPECT_EQ(fx().boxes.shown.size(), 2u);
}

TEST_F(WaveformViewTest, ExportsRefuseAReadOnlyFileAndLeaveItAsItWas) {
    // Root may write a read-only file; an export must not, as no save does.
    tick(0);
    feed(100);
    TempDir dir;
    struct Case {
        const char* name;
        std::function<bool()> exportIt;
    };
    const std::vector<Case> cases = {
        {"waveform.csv", [&] { return view().exports().exportCsv(std::nullopt); }},
        {"chart.png", [&] { return view().exports().exportImage(); }},
#ifdef QUOR_SVG_EXPORT
        {"chart.svg", [&] { return view().exports().exportImage(); }},
#endif
    };
    for (const Case& c : cases) {
        const auto target = dir.path() / c.name;
        { std::ofstream(target) << "kept"; }
        std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        fx().boxes.shown.clear();
        fx().dialogs.answers.push_back({true, qpath(target)});
        EXPECT_FALSE(c.exportIt()) << c.name;
        EXPECT_EQ(fileText(target), "kept") << c.name;
        ASSERT_EQ(fx().boxes.shown.size(), 1u) << c.name;
        EXPECT_TRUE(fx().boxes.shown[0].text.contains(qpath(target))) << c.name;
    }
}

TEST_F(WaveformViewTest, TheMainWindowsKeyChartIsSavedAsPng) {
    auto* button = fx().form1().keyChart().chart().findChild<QToolButton*>(
        QStringLiteral("KeyChartSaveImage"));
    ASSERT_NE(button, nullptr);
    TempDir dir;
    const auto png = dir.path() / "keys.png";
    fx().dialogs.answers.push_back({true, qpath(png)});
    button->click();
    ASSERT_EQ(fx().dialogs.requests.size(), 1u);
    EXPECT_EQ(fx().dialogs.requests[0].proposedName, QStringLiteral("keychart.png"));
    EXPECT_EQ(fileText(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    button->click();  // cancelled
    EXPECT_TRUE(fx().boxes.shown.empty());
}

TEST_F(WaveformViewTest, InteractionsWorkWhilePaused) {
    tick(0);
    feed(100);
    form().Button(2)->click();
    feed(50);  // dropped
    wheel(pixelAt(50, 500), 1);
    EXPECT_NEAR(xRange().size(), 80, 1e-6);
    key(Qt::Key_Home);
    EXPECT_EQ(xRange(), QCPRange(0, 100));
    form().Button(2)->click();
}

// Ticked boxes that no report feeds are marked, with the remedy; ticking again clears the mark.
TEST_F(WaveformViewTest, TickedChannelsNotFedAreMarkedUntilTickedAgain) {
    QPushButton* openClose = fx().form1().findChild<QPushButton*>(QStringLiteral("Button3"));
    UnfedChannelMarks& marks = view().unfedMarks();
    openClose->click();  // open
    tick(0);
    tick(3);
    EXPECT_FALSE(marks.marked(0));
    openClose->click();  // hide: the boxes keep their ticks, the channels lose their feed
    openClose->click();  // show again
    for (int k : {0, 3}) {
        EXPECT_TRUE(marks.marked(k)) << k;
        EXPECT_EQ(form().CheckBox(k + 1)->toolTip(), UnfedChannelMarks::hint());
        EXPECT_TRUE(form().CheckBox(k + 1)->font().italic());
        EXPECT_EQ(form().CheckBox(k + 1)->text(), QStringLiteral("K0%1").arg(k));
    }
    EXPECT_EQ(marks.note(), QStringLiteral("未在更新的通道: K00 K03（取消勾选后再勾选即可恢复）"));
    const std::size_t before = form().Series(1)->series().size();
    fx().applyReport(waveformReportAll(77));
    EXPECT_EQ(form().Series(1)->series().size(), before) << "the feeding rules are unchanged";

    tick(0, false);
    tick(0);
    EXPECT_FALSE(marks.marked(0));
    EXPECT_TRUE(form().CheckBox(1)->toolTip().isEmpty());
    EXPECT_FALSE(form().CheckBox(1)->font().italic());
    EXPECT_TRUE(marks.marked(3));
    EXPECT_EQ(marks.note(), QStringLiteral("未在更新的通道: K03（取消勾选后再勾选即可恢复）"));
    openClose->click();
}

TEST_F(WaveformViewTest, SingleKeyChipsMarkEveryTickedChannelButTheStreamedOne) {
    SessionState& s = fx().state();
    s.chipCode = 4;
    s.r5qSelected = 1;
    UnfedChannelMarks& marks = view().unfedMarks();
    tick(0);
    EXPECT_FALSE(marks.marked(0));
    tick(10);  // now K12 is streamed
    EXPECT_TRUE(marks.marked(0));
    EXPECT_FALSE(marks.marked(10));
    tick(12);  // K14 gets its bit but single-key reports never reach it
    EXPECT_TRUE(marks.marked(12));
    EXPECT_FALSE(marks.marked(10));

    // Imported lines are not fed and not marked.
    QCloseEvent close;
    QCoreApplication::sendEvent(&form(), &close);
    s.showingImportedData = 1;
    tick(5);
    EXPECT_FALSE(marks.marked(5));
    QCoreApplication::sendEvent(&form(), &close);
    EXPECT_TRUE(marks.note().isEmpty());
}

// --- One time base for all channels ---------------------------------------------------------

// K00 and K01 ticked for 30 s at 100 reports/s, K01 unticked, "清除显示", 8 s, K01 ticked again,
// 12 s more. Each channel's value is 1000 k + its sample number, so any pairing of values taken
// from different reports shows.
TEST_F(WaveformViewTest, ChannelsTickedAndClearedAtDifferentTimesShareOneTimeBase) {
    auto value = [](int k, int n) { return 1000 * k + n; };
    const std::int64_t tenMs = 10'000'000;
    tick(0);
    tick(1);
    feedNumbered(3000, value, tenMs);
    tick(1, false);
    form().Button(1)->click();
    feedNumbered(800, value, tenMs);
    tick(1);
    feedNumbered(1200, value, tenMs);
    ASSERT_EQ(view().reportRate(), 100.0);

    // K00 restarted with sample 3001; K01 holds 1..3000 and 3801..5000. Both end at 50 s.
    bool found = false;
    const QCPRange k00 = form().Series(1)->getKeyRange(found);
    ASSERT_TRUE(found);
    const QCPRange k01 = form().Series(2)->getKeyRange(found);
    EXPECT_EQ(k00, QCPRange(3001, 5000));
    EXPECT_EQ(k01, QCPRange(0, 5000));
    EXPECT_EQ(xRange(), QCPRange(0, 5000));

    // The cursors read both channels from one report.
    view().setCursorsShown(true);
    view().setCursor(0, 3500);
    view().setCursor(1, 4500);
    const QString readout = view().cursorReadout();
    EXPECT_TRUE(readout.contains(QStringLiteral("光标 A: 35.00 s    光标 B: 45.00 s")))
        << readout.toStdString();
    EXPECT_TRUE(readout.contains(QStringLiteral("K00   A: 3500   B: 4500   Δ: 1000")))
        << readout.toStdString();
    EXPECT_TRUE(readout.contains(QStringLiteral("K01   A: -   B: 5500   Δ: -")))
        << readout.toStdString();
    view().setCursorsShown(false);

    // Following the newest 10 s shows both lines.
    view().setFollowSeconds(10);
    EXPECT_EQ(xRange(), QCPRange(4000, 5000));
    for (int n : {1, 2}) {
        form().Series(n)->getValueRange(found, QCP::sdBoth, xRange());
        EXPECT_TRUE(found) << n;
    }
    view().setFollowSeconds(std::nullopt);

    // Every row of the export is one report.
    TempDir dir;
    const auto all = dir.path() / "all.csv";
    fx().dialogs.answers.push_back({true, qpath(all)});
    action("actionExportAllCsv")->trigger();
    std::istringstream rows(fileText(all));
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "sample,K00,K01\r");
    int count = 0;
    int k00Values = 0;
    int k01Values = 0;
    while (std::getline(rows, row)) {
        ++count;
        const int n = count;
        const bool hasK00 = n >= 3001;
        const bool hasK01 = n <= 3000 || n >= 3801;
        const std::string expected = std::to_string(n) + "," + (hasK00 ? std::to_string(n) : "") +
                                     "," + (hasK01 ? std::to_string(1000 + n) : "") + "\r";
        ASSERT_EQ(row, expected);
        k00Values += hasK00;
        k01Values += hasK01;
    }
    EXPECT_EQ(count, 5000);
    EXPECT_EQ(k00Values, 2000);
    EXPECT_EQ(k01Values, 4200);
}

// Arrival times waver by a fifth under load; the kit's rate does not. Times on the axis and in
// the readout stay as they were while neither the view nor a cursor moves.
TEST_F(WaveformViewTest, CursorTimesStayPutWhileReportArrivalWavers) {
    auto value = [](int k, int n) { return 100 * k + n % 500; };
    tick(0);
    feedNumbered(1500, value);
    ASSERT_EQ(view().reportRate(), 1000.0);
    view().zoomTime(0.5);
    view().setCursorsShown(true);
    view().setCursor(0, 500);
    view().setCursor(1, 1200);
    const QString readout = view().cursorReadout();
    EXPECT_TRUE(
        readout.contains(QStringLiteral("光标 A: 0.500 s    光标 B: 1.200 s    间隔: 0.700 s")))
        << readout.toStdString();
    const QVector<QString> labels = chart().xAxis->tickVectorLabels();

    for (std::int64_t gapNs : {800'000, 1'200'000, 900'000, 1'100'000}) {
        feedNumbered(1500, value, gapNs);
        EXPECT_EQ(view().cursorReadout(), readout) << gapNs;
        EXPECT_EQ(chart().xAxis->tickVectorLabels(), labels) << gapNs;
    }
    EXPECT_EQ(view().reportRate(), 1000.0);
}

// The statistics' sample numbers are the saved file's: `analyze` with the numbers the window
// shows reads the same samples, also for a channel ticked in the middle of the recording.
TEST_F(WaveformViewTest, StatisticsSpanIsTheSavedFilesSampleNumbersForAnalyze) {
    auto value = [](int k, int n) { return 500 + 10 * k + (n * 37) % 101; };
    feedNumbered(1000, value);
    tick(2);
    feedNumbered(1000, value);

    WaveformStatsPanel& panel = fx().app->waveformStats();
    chart().xAxis->setRange(1499.6, 1800.2);  // samples 1500..1800
    panel.refresh();
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("SpanLabel"))->text(),
              QStringLiteral("统计范围: 样本 1500–1800"));
    QTableWidget* table = panel.table();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("301"));

    TempDir dir;
    const auto data = dir.path() / "rec.txt";
    fx().dialogs.answers.push_back({true, qpath(data)});
    form().Button(3)->click();
    std::ostringstream out;
    ASSERT_FALSE(runAnalyze({data.string(), {1500, 1800}, {1500, 1800}, 5}, out));
    // analyze: channel,baseline,noise_pp,noise_rms,...; the table: mean, min, max, pp, rms.
    const std::string expected = "K02," + table->item(0, 2)->text().toStdString() + "," +
                                 table->item(0, 5)->text().toStdString() + "," +
                                 table->item(0, 6)->text().toStdString() + ",";
    EXPECT_NE(out.str().find(expected), std::string::npos) << expected << "\n" << out.str();
}

}  // namespace
}  // namespace quor::test
