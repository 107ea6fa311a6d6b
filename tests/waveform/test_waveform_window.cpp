// The waveform window on the whole application: channel boxes, live plotting of waveform
// reports by the K and R5 rules, clear and pause, opening and closing, save and import, the way
// between the live and the imported view, and what the file actions say.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "tests/support/live_display_support.h"
#include "tests/support/temp_dir.h"
#include "ui/status_line.h"
#include "waveform/tform3.h"
#include "waveform/waveform_exports.h"
#include "waveform/waveform_import_bar.h"
#include "waveform/waveform_plottable.h"
#include "waveform/waveform_setup_bar.h"
#include "waveform/waveform_view.h"

namespace quor::test {
namespace {

// Reads the whole file in binary mode, so the CR LF pairs reach the comparison byte for byte and
// are not translated on platforms that would translate them.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode writes "\r\n" exactly as given. The temporary stream closes at the end of the
// statement, so the file is complete before any import reads it.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A data line as the program writes it: the report's 65 bytes as hex.
std::string dataLine(const std::array<std::uint16_t, 16>& values, std::uint8_t reportId = 0) {
    // Builds the report, then overwrites byte 0 with the report id so tests can make lines the
    // import must reject as foreign. Each byte becomes two uppercase hex digits, high nibble
    // first, with no separator, so the line is twice the report's length.
    std::vector<std::uint8_t> r = waveformReport(values);
    r[0] = reportId;
    static const char digits[] = "0123456789ABCDEF";
    std::string line;
    for (std::uint8_t b : r) {
        // For byte 0xA7, b >> 4 is 10 and picks 'A', and b & 15 is 7 and picks '7'.
        line += digits[b >> 4];
        line += digits[b & 15];
    }
    return line;
}

// Channel k gets base + k, so every value shows which channel carried it: with base 100, channel 9
// reads 109. The cast wraps modulo 65536 if the base is near the top.
std::array<std::uint16_t, 16> channelValues(std::uint16_t base) {
    std::array<std::uint16_t, 16> v{};
    for (std::size_t k = 0; k < 16; ++k) v[k] = static_cast<std::uint16_t>(base + k);
    return v;
}

// The window as created, on a fresh application.
TEST(WaveformWindowCreated, StartsEmptyAndTickingK05AddsTheStartPoint) {
    // Uses a fresh fixture rather than the shared suite below, because these checks need the
    // untouched defaults.
    AppFixture fx;
    TForm3& w = fx.form3();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quor Touch实时波形"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.channelMask, 0u);
    for (int n = 1; n <= 16; ++n) {
        EXPECT_FALSE(w.CheckBox(n)->isChecked()) << n;
        EXPECT_EQ(w.Series(n)->name(), QStringLiteral("Series%1").arg(n));
        EXPECT_TRUE(w.Series(n)->series().empty()) << n;
        EXPECT_EQ(w.channelStartValue[static_cast<std::size_t>(n - 1)], 1300) << n;
    }
    // Drops the frames sent during construction, so the check at the end sees only what the tick
    // sends.
    fx.clearFrames();

    // Box 6 is channel index 5. The tick adds the point (0, 1300), sets mask bit 5 (value 32),
    // shows the line and gives it pen width 2 and its colour from the table.
    w.CheckBox(6)->setChecked(true);
    EXPECT_EQ(pointsOf(w.Series(6)->series()), (Points{{0, 1300}}));
    EXPECT_EQ(w.channelMask, 1u << 5);
    EXPECT_TRUE(w.Series(6)->visible());
    EXPECT_EQ(w.Series(6)->pen().width(), 2);
    EXPECT_EQ(w.Series(6)->pen().color(), QColor(128, 128, 0));
    EXPECT_TRUE(fx.frames().empty());  // a K chip streams all channels
}

TEST(WaveformWindowCreated, ChannelColoursFollowTheTable) {
    AppFixture fx;
    // Entry 13 is read from the application palette at run time, so that expectation follows the
    // platform's style; the other fifteen colours are fixed.
    const std::array<QColor, 16> expected{QColor(0, 0, 255),
                                          QColor(0, 128, 128),
                                          QColor(0, 0, 128),
                                          QColor(128, 0, 0),
                                          QColor(255, 0, 255),
                                          QColor(128, 128, 0),
                                          QColor(128, 0, 128),
                                          QColor(0, 0, 0),
                                          QColor(0, 255, 255),
                                          QColor(128, 128, 128),
                                          QColor(0, 255, 0),
                                          QColor(166, 202, 240),
                                          QApplication::palette().color(QPalette::Highlight),
                                          QColor(255, 255, 0),
                                          QColor(160, 160, 164),
                                          QColor(192, 220, 192)};
    // Series is one-based, so expected[k] is compared with Series(k + 1).
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(fx.form3().Series(k + 1)->pen().color(), expected[static_cast<std::size_t>(k)])
            << "channel " << k;
    }
}

// One application for the rest; each test starts from the close box's reset.
class WaveformWindowTest : public ::testing::Test {
  protected:
    // Creates one fixture for the whole suite, and every test below uses it. State survives from
    // one test to the next, so SetUp must restore everything a test may depend on.
    static void SetUpTestSuite() { fx_ = new AppFixture(); }
    // The pointer is reset after the delete so nothing later reaches the freed fixture.
    static void TearDownTestSuite() {
        delete fx_;
        fx_ = nullptr;
    }

    // Hides the window and delivers a close event, so the window's own close handling runs first;
    // the fields below are then reset by hand. The recorded frames, pauses, boxes, dialog requests
    // and queued answers are emptied, so each test's counts start at zero.
    void SetUp() override {
        TForm3& w = form();
        w.hide();
        QCloseEvent close;
        // sendEvent runs the handler directly and returns only after it finishes, so the reset is
        // done before the next line.
        QCoreApplication::sendEvent(&w, &close);
        w.restartPending.fill(0);
        w.displayPaused = 0;
        w.channelStartValue.fill(1300);
        // Chip code 1 with no R5 selection is the state the ticking tests assume; tests that need
        // another chip set it themselves.
        SessionState& s = fx().state();
        s.chipCode = 1;
        s.r5qSelected = 0;
        s.liveViewOn = 0;
        s.importLastValue.fill(0);
        fx().form1().waveformLog().clear();
        fx().clearFrames();
        fx().pause.pauses.clear();
        fx().boxes.shown.clear();
        fx().dialogs.requests.clear();
        fx().dialogs.answers.clear();
    }

    static AppFixture& fx() { return *fx_; }
    static TForm3& form() { return fx_->form3(); }
    // Tests count channels from 0 while the window counts from 1. line(k) follows whichever series
    // Series returns, live or imported, depending on the view; liveLine(k) always reads the live
    // one.
    static const ChannelSeries& line(int k) { return form().Series(k + 1)->series(); }
    static const ChannelSeries& liveLine(int k) { return form().LiveSeries(k + 1)->series(); }
    static QString status() { return form().fileStatusLine().text(); }
    // Looked up by object name, so it is null when no such button exists.
    static QPushButton* backToLive() {
        return form().findChild<QPushButton*>(QStringLiteral("BackToLiveButton"));
    }
    // The answer is queued before the click because the fixture hands out queued dialog answers in
    // order. An accepted answer carries the path to import.
    static void importFrom(const std::filesystem::path& file) {
        fx_->dialogs.answers.push_back({true, QString::fromStdString(file.string())});
        form().Button(4)->click();
    }
    // Qt's setChecked emits nothing when the state does not change, so ticking a box that is
    // already ticked has no effect. Tests untick first when they need the tick handler to run
    // again.
    static void tick(int k, bool on = true) { form().CheckBox(k + 1)->setChecked(on); }
    static void apply(const std::vector<std::uint8_t>& report) { fx_->applyReport(report); }

    static AppFixture* fx_;
};

AppFixture* WaveformWindowTest::fx_ = nullptr;

// Reports reach the window in runs, decoded together; the time axis's rate must come from when
// each reached the reader (here exactly 1 ms apart), not from when the run was decoded.
TEST_F(WaveformWindowTest, TheLiveRateIsMeasuredOnTheReportsArrivalTimes) {
    tick(0);
    // Starting 10 seconds back keeps all 1500 arrival times before now, each exactly 1 ms after
    // the previous one.
    const auto start = std::chrono::steady_clock::now() - std::chrono::seconds(10);
    // This loop runs far faster than 1 ms per report, so a rate taken from decoding time would be
    // well above 1000. The values cycle through 0x40..0x47.
    for (int i = 0; i < 1500; ++i) {
        fx_->applyReport(waveformReportAll(static_cast<std::uint16_t>(0x40 + i % 8)),
                         start + std::chrono::milliseconds(i));
    }
    // Reports spaced 1 ms apart give about 1000 per second; the check allows 0.5 either way.
    const std::optional<double> rate = form().view().reportRate();
    ASSERT_TRUE(rate.has_value());
    EXPECT_NEAR(*rate, 1000.0, 0.5);
}

TEST_F(WaveformWindowTest, ReportValuesGoToTheirChannelsOnePointPerReport) {
    // Each ticked line starts with (0, 1300), and every report then adds one point at the next x.
    // Channel 9 gets 109 and then 209 from the bases 100 and 200.
    tick(0);
    tick(9);
    tick(15);
    apply(waveformReport(channelValues(100)));
    apply(waveformReport(channelValues(200)));
    EXPECT_EQ(pointsOf(line(0)), (Points{{0, 1300}, {1, 100}, {2, 200}}));
    EXPECT_EQ(pointsOf(line(9)), (Points{{0, 1300}, {1, 109}, {2, 209}}));
    EXPECT_EQ(pointsOf(line(15)), (Points{{0, 1300}, {1, 115}, {2, 215}}));
    // An unticked channel receives nothing, not even a start point.
    EXPECT_TRUE(line(1).empty());
    // The decoder logs every waveform report.
    EXPECT_EQ(fx().form1().waveformLog().lineCount(), 2u);
}

// 0 would sit on the axis: most channels plot it as 10, K02 only at the restart point, K03
// never.
TEST_F(WaveformWindowTest, ZeroIsPlottedAsTenByTheChannelTable) {
    // Ticks all sixteen lines, feeds a zero report, then clears. The clear takes effect on the
    // next report, which restarts each line at x 0 with that report's value; the third report
    // lands at x 1.
    for (int k = 0; k < 16; ++k) tick(k);
    apply(waveformReportAll(0));
    form().Button(1)->click();
    apply(waveformReportAll(0));
    apply(waveformReportAll(0));
    for (int k = 0; k < 16; ++k) {
        // Index 3 keeps 0 even at the restart point. Index 2 plots 10 there but 0 afterwards.
        // Every other channel plots 10 both times.
        const std::uint16_t restart = k == 3 ? 0 : 10;
        const std::uint16_t later = k == 2 || k == 3 ? 0 : 10;
        EXPECT_EQ(pointsOf(line(k)), (Points{{0, restart}, {1, later}})) << "channel " << k;
        // After the restart, the first point's colour is 0x0000FF on channel 0 and 0x008080 on all
        // the others.
        EXPECT_EQ(line(k).firstPointColour(), k == 0 ? 0x0000FFu : 0x008080u) << "channel " << k;
        // The restart value also becomes the channel's start value: 0 for index 3 and 10 for the
        // rest.
        EXPECT_EQ(form().channelStartValue[static_cast<std::size_t>(k)], restart);
    }
}

TEST_F(WaveformWindowTest, ChannelThreeZeroPlotsZeroForK03AndTenForK00) {
    tick(0);
    tick(3);
    // Both channels get 0 in the same report: index 0 plots it as 10, while index 3 keeps 0.
    std::array<std::uint16_t, 16> values = channelValues(500);
    values[0] = 0;
    values[3] = 0;
    apply(waveformReport(values));
    EXPECT_EQ(line(0).at(1), 10);
    EXPECT_EQ(line(3).at(1), 0);
}

TEST_F(WaveformWindowTest, PausedClearStillRestartsThenAddsNothingUntilResumed) {
    tick(1);
    apply(waveformReportAll(500));
    // Button 2 toggles the pause; while paused, its label reads the text checked below.
    form().Button(2)->click();
    EXPECT_EQ(form().displayPaused, 1);
    EXPECT_EQ(form().Button(2)->text(), QStringLiteral("暂停显示"));
    form().Button(1)->click();
    EXPECT_EQ(pointsOf(line(1)), (Points{{0, 1300}, {1, 500}}));  // cleared by the next sample

    // The pending restart still runs while paused: 600 replaces the line as (0, 600), but 700 adds
    // nothing.
    apply(waveformReportAll(600));
    EXPECT_EQ(pointsOf(line(1)), (Points{{0, 600}}));
    apply(waveformReportAll(700));
    EXPECT_EQ(pointsOf(line(1)), (Points{{0, 600}}));

    // Resuming feeds the line again, and x continues from the restart, so 800 lands at x 1. The
    // report received while paused leaves no gap.
    form().Button(2)->click();
    EXPECT_EQ(form().displayPaused, 0);
    apply(waveformReportAll(800));
    EXPECT_EQ(pointsOf(line(1)), (Points{{0, 600}, {1, 800}}));
}

TEST_F(WaveformWindowTest, ClearRestartsOnlyTickedChannels) {
    tick(4);
    tick(5);
    apply(waveformReportAll(300));
    // Index 5 is unticked before the clear, so only index 4 is marked for restart.
    tick(5, false);
    form().Button(1)->click();
    EXPECT_EQ(form().restartPending[4], 1);
    EXPECT_EQ(form().restartPending[5], 0);
}

TEST_F(WaveformWindowTest, WithNoBoxTickedEachReportRefreshesTheStartValues) {
    // With no box ticked, each report's raw values are copied into the start values; channel 4
    // receives 0 and keeps it.
    std::array<std::uint16_t, 16> values = channelValues(40);
    values[4] = 0;  // kept as it is: the 0 -> 10 rule is a plotting rule
    apply(waveformReport(values));
    for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(form().channelStartValue[k], values[k]) << k;

    // Ticking now plots the refreshed start value, so the start point is (0, 0) with no change
    // from 0 to 10.
    tick(4);
    EXPECT_EQ(pointsOf(line(4)), (Points{{0, 0}}));
    // Once a channel is ticked, the refresh stops: index 7 keeps 47 (40 + 7) rather than taking
    // 907.
    apply(waveformReport(channelValues(900)));  // a channel is plotted now: no refresh
    EXPECT_EQ(form().channelStartValue[7], 47);
}

TEST_F(WaveformWindowTest, UntickingHidesAndKeepsPointsTickingAgainAddsAStartPoint) {
    tick(2);
    apply(waveformReportAll(120));
    // Unticking hides the line and clears its mask bit but keeps its two points.
    tick(2, false);
    EXPECT_FALSE(form().Series(3)->visible());
    EXPECT_EQ(form().channelMask, 0u);
    apply(waveformReportAll(130));  // not fed, but refreshes the start values
    EXPECT_EQ(pointsOf(line(2)), (Points{{0, 1300}, {1, 120}}));

    // The new start point is the refreshed 130 and sits at x 0 beside the old one; the next report
    // continues at x 2 instead of starting over.
    tick(2);
    apply(waveformReportAll(140));
    EXPECT_EQ(pointsOf(line(2)), (Points{{0, 1300}, {0, 130}, {1, 120}, {2, 140}}));
}

TEST_F(WaveformWindowTest, R5BTickingK12StreamsItAloneAndK14SendsNothing) {
    // Sets chip code 4 with R5 selected. Ticking index 3 first sets up a stream that the next tick
    // must take over; clearing the frames leaves only the later commands to check.
    SessionState& s = fx().state();
    s.chipCode = 4;
    s.r5qSelected = 1;
    tick(3);  // K03, then K12 takes the stream over
    fx().clearFrames();

    // Sends one register-write frame (0x5A, 0xAA), and the mask becomes bit 10 alone (1024). Index
    // 3's bit is dropped although its box stays ticked.
    tick(10);
    ASSERT_EQ(fx().frames().size(), 1u);
    EXPECT_TRUE(isRegisterWrite(fx().frames()[0], 0x5A, 0xAA));
    EXPECT_EQ(form().channelMask, 1u << 10);
    EXPECT_TRUE(form().CheckBox(4)->isChecked());

    // The second tick sends no frame; it only adds bit 12, giving 1024 + 4096 = 5120.
    tick(12);
    EXPECT_EQ(fx().frames().size(), 1u);
    EXPECT_EQ(form().channelMask, (1u << 10) | (1u << 12));

    // The single report's two bytes give 0x123 (291) on index 10. Index 12 and the still-ticked
    // index 3 receive nothing.
    apply(singleReport(0x01, 0x23));
    EXPECT_EQ(pointsOf(line(10)), (Points{{0, 1300}, {1, 0x123}}));
    EXPECT_EQ(pointsOf(line(12)), (Points{{0, 1300}}));  // single reports feed keys 0..11 only
    EXPECT_EQ(pointsOf(line(3)), (Points{{0, 1300}}));
}

TEST_F(WaveformWindowTest, SingleReportRules) {
    SessionState& s = fx().state();
    // Ticked while a K chip was selected: several channels stay fed after the switch.
    tick(0);
    tick(3);
    tick(9);
    s.chipCode = 3;
    s.r5qSelected = 1;

    apply(singleReport(0xFF, 0x10));  // no value
    EXPECT_EQ(line(0).size(), 1u);

    // K00 turns 0 into 10, and K03 after it gets that 10; keys 8..11 only on chip code 4.
    apply(singleReport(0x00, 0x00));
    EXPECT_EQ(pointsOf(line(0)), (Points{{0, 1300}, {1, 10}}));
    EXPECT_EQ(pointsOf(line(3)), (Points{{0, 1300}, {1, 10}}));
    // Under chip code 3, index 9 is not fed.
    EXPECT_EQ(line(9).size(), 1u);

    // After switching to chip code 4, the same index takes values: the bytes 0x02 and 0x00 give
    // 512.
    s.chipCode = 4;
    apply(singleReport(0x02, 0x00));
    EXPECT_EQ(pointsOf(line(9)), (Points{{0, 1300}, {1, 512}}));
    // No refresh of the start values from single reports.
    tick(0, false);
    tick(3, false);
    tick(9, false);
    apply(singleReport(0x03, 0x00));
    EXPECT_EQ(form().channelStartValue[5], 1300);
}

TEST_F(WaveformWindowTest, MainWindowButtonOpensAndClosesWithStreamCommands) {
    // Button 3 of the main window toggles the live view. Opening sends one command frame, 0x57,
    // and records one pause of 20.
    QPushButton* button = fx().form1().Button(3);
    button->click();
    EXPECT_EQ(fx().state().liveViewOn, 1);
    EXPECT_TRUE(form().isVisible());
    ASSERT_EQ(fx().frames().size(), 1u);
    EXPECT_TRUE(isCommand(fx().frames()[0], 0x57));
    EXPECT_EQ(fx().pause.pauses, (std::vector<int>{20}));

    tick(1);
    apply(waveformReportAll(50));
    // Closing with the same button sends 0x5A with a second pause of 20 and clears the mask, but,
    // unlike the close box, leaves the boxes ticked.
    button->click();
    EXPECT_EQ(fx().state().liveViewOn, 0);
    EXPECT_FALSE(form().isVisible());
    ASSERT_EQ(fx().frames().size(), 2u);
    EXPECT_TRUE(isCommand(fx().frames()[1], 0x5A));
    EXPECT_EQ(fx().pause.pauses, (std::vector<int>{20, 20}));
    EXPECT_EQ(form().channelMask, 0u);
    EXPECT_TRUE(form().CheckBox(2)->isChecked());

    // Shown again: the ticked box stays unfed until it is ticked once more.
    button->click();
    // The mask is still empty, so 60 is not plotted although box 2 is ticked.
    apply(waveformReportAll(60));
    EXPECT_EQ(pointsOf(line(1)), (Points{{0, 1300}, {1, 50}}));
    // Unticking and ticking again runs the tick handler once more, since ticking a ticked box
    // emits nothing. The line keeps its old points, and 70 lands at x 2.
    tick(1, false);
    tick(1);
    apply(waveformReportAll(70));
    EXPECT_EQ(line(1).size(), 3u);
    EXPECT_EQ(line(1).at(2), 70);
}

TEST_F(WaveformWindowTest, CloseBoxUnticksEmptiesLeavesImportedModeAndStopsTheStream) {
    // Opens the live view first so the close has a stream to stop.
    fx().form1().Button(3)->click();
    tick(0);
    tick(7);
    apply(waveformReportAll(80));
    // Sets imported mode directly on the session state, with no file, to check that the close box
    // leaves it.
    fx().state().showingImportedData = 1;
    fx().clearFrames();

    // close() delivers the close event. The window hides, live and imported mode end, every box is
    // unticked, every line is emptied, and exactly one 0x5A frame is sent.
    form().close();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(fx().state().liveViewOn, 0);
    EXPECT_EQ(fx().state().showingImportedData, 0);
    EXPECT_EQ(form().channelMask, 0u);
    for (int k = 0; k < 16; ++k) {
        EXPECT_FALSE(form().CheckBox(k + 1)->isChecked());
        EXPECT_TRUE(line(k).empty());
    }
    ASSERT_EQ(fx().frames().size(), 1u);
    EXPECT_TRUE(isCommand(fx().frames()[0], 0x5A));
}

TEST_F(WaveformWindowTest, ReplotIsCoalescedAndWaitsForAHiddenWindow) {
    auto runEventsFor = [](int ms) {
        // A predicate that never holds makes settleUntil simply run the event loop for the full
        // time given.
        fx().settleUntil([] { return false; }, std::chrono::milliseconds(ms));
    };
    runEventsFor(30);  // whatever earlier tests left queued
    int replots = 0;
    // Counts finished replots. The lambda captures a local by reference, so the connection is
    // removed at the end, before the counter goes out of scope.
    const QMetaObject::Connection counting = QObject::connect(
        form().Chart1, &QCustomPlot::afterReplot, form().Chart1, [&replots] { ++replots; });
    tick(0);
    // The 200 reports draw nothing at once; they only mark a replot as pending.
    for (int i = 0; i < 200; ++i) apply(waveformReportAll(static_cast<std::uint16_t>(i)));
    EXPECT_EQ(replots, 0);
    EXPECT_TRUE(form().replotPending());

    // Hidden: the timer runs out without drawing; the draw follows the showing.
    runEventsFor(60);
    EXPECT_EQ(replots, 0);
    EXPECT_TRUE(form().replotPending());
    // Once the window is shown, the pending replot runs within the 2 s limit.
    form().show();
    fx().settleUntil([] { return !form().replotPending(); }, std::chrono::milliseconds(2000));
    EXPECT_FALSE(form().replotPending());
    EXPECT_GE(replots, 1);
    // Both axes span every point of the visible lines.
    EXPECT_DOUBLE_EQ(form().Chart1->xAxis->range().upper, 200.0);
    EXPECT_DOUBLE_EQ(form().Chart1->yAxis->range().upper, 1300.0);
    EXPECT_DOUBLE_EQ(form().Chart1->yAxis->range().lower, 1.0);  // the first 0 plotted as 10
    QObject::disconnect(counting);
}

TEST_F(WaveformWindowTest, SaveWritesTheLogWithCrLfLines) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "wave.txt";
    // Nothing is ticked, yet each report is still logged; the save writes the log, not the plotted
    // lines.
    apply(waveformReport(channelValues(0x1234)));
    apply(waveformReport(channelValues(0x0A0B)));

    // A refused dialog writes no file but still counts as a request, which is why two requests are
    // checked below.
    fx().dialogs.answers.push_back({false, {}});
    form().Button(3)->click();
    EXPECT_FALSE(std::filesystem::exists(file));

    fx().dialogs.answers.push_back({true, QString::fromStdString(file.string())});
    form().Button(3)->click();
    ASSERT_EQ(fx().dialogs.requests.size(), 2u);
    // Both requests ask to save, with the same filter and proposed name.
    for (const auto& request : fx().dialogs.requests) {
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.filter, QStringLiteral("*.txt||*.*"));
        EXPECT_EQ(request.proposedName, QStringLiteral("VuveZaruzChanel.txt"));
    }
    // Each logged report becomes one hex line with report id 0 and a CR LF after it, including the
    // last one.
    EXPECT_EQ(readFile(file),
              dataLine(channelValues(0x1234)) + "\r\n" + dataLine(channelValues(0x0A0B)) + "\r\n");
    // A successful save shows no message box.
    EXPECT_TRUE(fx().boxes.shown.empty());
    // One line says what went where, the set-up file beside the data included.
    const QString path = QString::fromStdString(file.string());
    // Here the settings go to wave.json in the same folder as wave.txt.
    EXPECT_EQ(status(),
              QStringLiteral("已保存 2 行波形数据到 %1；设置保存在 %2")
                  .arg(path, QString::fromStdString((dir.path() / "wave.json").string())));
}

TEST_F(WaveformWindowTest, SaveIntoAMissingFolderSaysWhy) {
    TempDir dir;
    // The folder "no" does not exist, so the write fails.
    const QString path = QString::fromStdString((dir.path() / "no" / "wave.txt").string());
    fx().dialogs.answers.push_back({true, path});
    form().Button(3)->click();
    // The failure shows one message box naming the path, and the status line says the data were
    // not saved there.
    ASSERT_EQ(fx().boxes.shown.size(), 1u);
    EXPECT_TRUE(fx().boxes.shown[0].text.contains(path));
    EXPECT_EQ(status(), QStringLiteral("数据未保存到 %1").arg(path));
}

TEST_F(WaveformWindowTest, SavedRecordingImportsBackAsItWasPlotted) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "VuveZaruzChanel.txt";
    std::vector<std::array<std::uint16_t, 16>> sent;
    for (std::uint16_t i = 0; i < 50; ++i) {
        std::array<std::uint16_t, 16> v{};
        for (std::size_t k = 0; k < 16; ++k)
            v[k] = static_cast<std::uint16_t>((i * 397 + k * 1021) % 0xF000);
        sent.push_back(v);
        apply(waveformReport(v));
    }
    fx().dialogs.answers.push_back({true, QString::fromStdString(file.string())});
    // Saves the 50 logged reports, then imports the same file.
    form().Button(3)->click();

    fx().clearFrames();
    fx().dialogs.answers.push_back({true, QString::fromStdString(file.string())});
    form().Button(4)->click();
    EXPECT_EQ(fx().dialogs.requests.back().filter, QStringLiteral("*.txt||*.*"));
    EXPECT_EQ(fx().state().showingImportedData, 1);
    for (int k = 0; k < 16; ++k) {
        // An imported line starts at (0, 1000), not at the start value, and report i lands at x i
        // + 1 with its value unchanged. The first report's 0 on channel 0 stays 0 here.
        Points expected{{0, 1000}};
        for (std::size_t i = 0; i < sent.size(); ++i)
            expected.emplace_back(i + 1, sent[i][static_cast<std::size_t>(k)]);
        EXPECT_EQ(pointsOf(line(k)), expected) << "channel " << k;
        // Imported lines begin hidden, whatever the boxes showed.
        EXPECT_FALSE(form().Series(k + 1)->visible());
    }

    // Ticking only shows an imported line; nothing is added or sent.
    tick(6);
    EXPECT_TRUE(form().Series(7)->visible());
    EXPECT_EQ(form().Series(7)->pen().width(), 2);
    EXPECT_EQ(line(6).pointCount(), 51u);
    EXPECT_EQ(form().channelMask, 0u);
    tick(6, false);
    EXPECT_FALSE(form().Series(7)->visible());
    EXPECT_TRUE(fx().frames().empty());
}

TEST_F(WaveformWindowTest, ImportSkipsForeignAndDamagedLinesAndReplacesInvalidValues) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "mixed.txt";
    std::array<std::uint16_t, 16> invalidFirst = channelValues(0x100);
    // 0xF123 on channel 0 is a value the import treats as invalid and replaces.
    invalidFirst[0] = 0xF123;
    std::string damaged = dataLine(channelValues(0x300));
    // Index 20 lies inside the hex digits, so the line is no longer valid hex.
    damaged[20] = 'G';
    // Three of the seven lines are accepted and four skipped. The short line is the first 77
    // characters of a 130-character line.
    const std::string text = dataLine(invalidFirst) + "\r\n" +                // K00 -> last (0)
                             dataLine(channelValues(0x200)) + "\r\n" +        // accepted
                             dataLine(channelValues(0x500), 0x01) + "\r\n" +  // report id 1
                             "0F2C project line\r\n" +                        // project text
                             damaged + "\r\n" +                               // not hex
                             dataLine(channelValues(0x600)).substr(0, 77) + "\r\n" +  // short
                             dataLine(invalidFirst) + "\r\n";  // K00 -> last (0x200)
    writeFile(file, text);
    tick(3);  // a live line keeps its points apart from the file's
    apply(waveformReportAll(77));
    tick(3, false);

    importFrom(file);
    // Only channel 0 is replaced: channel 3 keeps the file's 0x103 on both invalid lines.
    EXPECT_EQ(pointsOf(line(0)), (Points{{0, 1000}, {1, 0}, {2, 0x200}, {3, 0x200}}));
    EXPECT_EQ(pointsOf(line(3)), (Points{{0, 1000}, {1, 0x103}, {2, 0x203}, {3, 0x103}}));
    EXPECT_EQ(pointsOf(liveLine(3)), (Points{{0, 1300}, {1, 77}}));
    // The last accepted line sets the remembered values: 0x200 on channel 0, which was itself a
    // replacement, and 0x101 on channel 1.
    EXPECT_EQ(fx().state().importLastValue[0], 0x200);
    EXPECT_EQ(fx().state().importLastValue[1], 0x101);
    EXPECT_TRUE(fx().boxes.shown.empty());
    // No message box is shown for skipped lines; the status line names the file and gives the
    // counts 3 and 4.
    EXPECT_EQ(status(), QStringLiteral("已导入 %1：3 行数据，跳过 4 行")
                            .arg(QString::fromStdString(file.string())));
}

TEST_F(WaveformWindowTest, ImportOfAMissingFileSaysSoAndStaysLive) {
    tick(5);
    apply(waveformReportAll(90));
    const QString path = QStringLiteral("/nonexistent/quor/wave.txt");
    fx().dialogs.answers.push_back({true, path});
    form().Button(4)->click();
    ASSERT_EQ(fx().boxes.shown.size(), 1u);
    EXPECT_TRUE(fx().boxes.shown[0].text.contains(path));
    EXPECT_TRUE(status().startsWith(QStringLiteral("未从 %1 导入任何数据：").arg(path)));
    EXPECT_EQ(fx().state().showingImportedData, 0);
    apply(waveformReportAll(91));
    EXPECT_EQ(pointsOf(line(5)), (Points{{0, 1300}, {1, 90}, {2, 91}}));
    EXPECT_TRUE(form().Series(6)->visible());
    EXPECT_TRUE(line(0).empty());
}

TEST_F(WaveformWindowTest, CancelledImportChangesNothing) {
    // No answer is queued, so the dialog gives nothing to import and nothing changes.
    form().Button(4)->click();
    EXPECT_EQ(fx().state().showingImportedData, 0);
    EXPECT_TRUE(line(0).empty());
}

// Faults of the import cycle: ticked channels stayed empty after an import, live samples ran on
// from the file's last point, and nothing led back to live.
TEST_F(WaveformWindowTest, ImportShowsTheTickedChannelsAtOnceAndNamesTheFile) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "bench-run.txt";
    // The two lines use bases 0x40 and 0x50, so channel 8 reads 0x48 and then 0x58.
    writeFile(file,
              dataLine(channelValues(0x40)) + "\r\n" + dataLine(channelValues(0x50)) + "\r\n");
    // Channel 8 is ticked and fed live first, so both of its series hold points.
    tick(8);
    apply(waveformReportAll(0x99));
    importFrom(file);

    EXPECT_EQ(fx().state().showingImportedData, 1);
    // In imported mode Series returns the imported series, drawn with pen width 2, while the live
    // one is hidden; only the ticked channel 8 is visible.
    EXPECT_EQ(form().Series(9), form().ImportedSeries(9));
    EXPECT_EQ(form().Series(9)->pen().width(), 2);
    EXPECT_EQ(pointsOf(line(8)), (Points{{0, 1000}, {1, 0x48}, {2, 0x58}}));
    EXPECT_FALSE(form().LiveSeries(9)->visible());
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(form().Series(k + 1)->visible(), k == 8) << k;
    }
    EXPECT_TRUE(form().view().channels().shown(8));
    // The view reports channel 8 as shown, with its newest x at 2, the file's last point.
    EXPECT_EQ(form().view().channels().newest(8), std::optional<std::int64_t>(2));

    WaveformImportBar& bar = form().importBar();
    EXPECT_FALSE(bar.isHidden());
    // The label shows only the file name; the tooltip carries the full path.
    EXPECT_EQ(bar.fileLabel()->text(), QStringLiteral("导入的数据：bench-run.txt"));
    EXPECT_EQ(bar.fileLabel()->toolTip(), QString::fromStdString(file.string()));
    ASSERT_NE(backToLive(), nullptr);
    EXPECT_EQ(backToLive()->text(), QStringLiteral("回到实时显示"));
    EXPECT_TRUE(backToLive()->isVisibleTo(&form()));
}

TEST_F(WaveformWindowTest, LiveLinesGoOnBehindTheFileAndComeBackAsTheyAre) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "one.txt";
    writeFile(file, dataLine(channelValues(0x40)) + "\r\n");
    tick(1);
    tick(8);
    apply(waveformReportAll(0x91));
    importFrom(file);
    // The live report goes to the hidden live line at x 2, after 0x91, and the imported line keeps
    // its two points.
    apply(waveformReportAll(0x92));  // behind the file, not after its last point
    EXPECT_EQ(pointsOf(line(8)), (Points{{0, 1000}, {1, 0x48}}));
    EXPECT_EQ(pointsOf(liveLine(8)), (Points{{0, 1300}, {1, 0x91}, {2, 0x92}}));

    // Ticks changed while the file was shown take effect on the live side on the way back.
    tick(1, false);
    tick(4);
    EXPECT_TRUE(form().ImportedSeries(5)->visible());
    EXPECT_FALSE(form().LiveSeries(5)->visible());
    fx().clearFrames();
    // Going back empties and hides every imported line and restores the live series. It applies
    // the changed ticks to the mask (bits 8 and 4, value 272) and sends no frame.
    backToLive()->click();

    EXPECT_EQ(fx().state().showingImportedData, 0);
    EXPECT_TRUE(form().importBar().isHidden());
    EXPECT_EQ(status(), QStringLiteral("已回到实时显示，导入的数据已移除"));
    for (int k = 0; k < 16; ++k) {
        EXPECT_TRUE(form().ImportedSeries(k + 1)->series().empty()) << k;
        EXPECT_FALSE(form().ImportedSeries(k + 1)->visible()) << k;
    }
    EXPECT_EQ(form().Series(9), form().LiveSeries(9));
    EXPECT_TRUE(form().Series(9)->visible());
    EXPECT_FALSE(form().Series(2)->visible());
    EXPECT_TRUE(form().Series(5)->visible());
    EXPECT_EQ(form().channelMask, (1u << 8) | (1u << 4));
    EXPECT_TRUE(fx().frames().empty());
    // Index 8 continues at x 3. Index 4 starts at (0, 1300), because a box stayed ticked and so no
    // refresh happened. The unticked index 1 stops at 0x92.
    apply(waveformReportAll(0x93));
    EXPECT_EQ(pointsOf(liveLine(8)), (Points{{0, 1300}, {1, 0x91}, {2, 0x92}, {3, 0x93}}));
    EXPECT_EQ(pointsOf(liveLine(4)), (Points{{0, 1300}, {1, 0x93}}));
    EXPECT_EQ(pointsOf(liveLine(1)), (Points{{0, 1300}, {1, 0x91}, {2, 0x92}}));
}

// What "清除显示" clears in the imported view is the file: its data go and the live view is back
// as it was, with no restart of the live lines the user did not see being cleared.
TEST_F(WaveformWindowTest, ClearInTheImportedViewDropsTheFileAndReturnsToLive) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "one.txt";
    writeFile(file, dataLine(channelValues(0x40)) + "\r\n");
    tick(2);
    apply(waveformReportAll(0x31));
    importFrom(file);
    form().Button(1)->click();

    EXPECT_EQ(fx().state().showingImportedData, 0);
    EXPECT_TRUE(form().ImportedSeries(3)->series().empty());
    EXPECT_TRUE(form().importBar().isHidden());
    EXPECT_EQ(form().restartPending[2], 0);
    EXPECT_TRUE(form().Series(3)->visible());
    EXPECT_EQ(pointsOf(line(2)), (Points{{0, 1300}, {1, 0x31}}));
    EXPECT_EQ(status(), QStringLiteral("已回到实时显示，导入的数据已移除"));
    // In the live view it restarts the ticked lines as before.
    form().Button(1)->click();
    EXPECT_EQ(form().restartPending[2], 1);
}

// A file that gives no data changes nothing of what is shown, live or imported, and says how
// many lines it skipped; the set-up line is not asked about it.
TEST_F(WaveformWindowTest, AFileWithoutDataLeavesTheViewAndCountsTheSkippedLines) {
    TempDir dir;
    const std::filesystem::path good = dir.path() / "good.txt";
    writeFile(good, dataLine(channelValues(0x40)) + "\r\n");
    // Each case gives a file name, its text and how many lines the message must report as skipped.
    struct Case {
        const char* name;
        std::string text;
        int skipped;
    };
    // The second case skips three lines: two project lines and one data line with report id 1.
    const std::vector<Case> cases{
        {"empty.txt", "", 0},
        {"project.txt", "0F2C project line\r\n0F2D\r\n" + dataLine(channelValues(1), 1) + "\r\n",
         3},
    };
    // Found by object name; hidden in the live view and shown in the imported one.
    QWidget* setUpLine = form().findChild<QWidget*>(QStringLiteral("SetUpBar"));
    ASSERT_NE(setUpLine, nullptr);
    // Each case runs once from the live view and once over an imported file.
    for (bool fromImported : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromImported ? " over a file" : " over live"));
            // All the runs share one test body, so SetUp is called by hand to reset between them.
            SetUp();
            tick(4);
            apply(waveformReportAll(0x21));
            if (fromImported) importFrom(good);
            // Records the set-up line's own status text so the check below can show the failed
            // import left it unchanged.
            const QString setUpText = WaveformSetUpBar::of(form())->statusLine()->text();
            const std::filesystem::path file = dir.path() / c.name;
            writeFile(file, c.text);
            importFrom(file);

            const QString says =
                QStringLiteral(
                    "未从 %1 导入任何数据：其中没有波形数据行（跳过 %2 行），显示保持不变")
                    .arg(QString::fromStdString(file.string()))
                    .arg(c.skipped);
            // Expects one warning box whose text equals the status line's.
            ASSERT_EQ(fx().boxes.shown.size(), 1u);
            EXPECT_EQ(fx().boxes.shown[0].icon, BoxIcon::warning);
            EXPECT_EQ(fx().boxes.shown[0].text, says);
            EXPECT_EQ(status(), says);
            EXPECT_EQ(WaveformSetUpBar::of(form())->statusLine()->text(), setUpText);
            EXPECT_EQ(setUpLine->isHidden(), !fromImported);
            EXPECT_EQ(fx().state().showingImportedData, fromImported ? 1 : 0);
            EXPECT_EQ(form().importBar().isHidden(), !fromImported);
            // Over a file, good.txt and its point 0x44 stay on display.
            if (fromImported) {
                EXPECT_EQ(form().importBar().fileLabel()->text(),
                          QStringLiteral("导入的数据：good.txt"));
                EXPECT_EQ(pointsOf(line(4)), (Points{{0, 1000}, {1, 0x44}}));
            }
            // In every case the live line continues at x 2; it is visible only when the view is
            // live.
            apply(waveformReportAll(0x22));
            EXPECT_EQ(pointsOf(liveLine(4)), (Points{{0, 1300}, {1, 0x21}, {2, 0x22}}));
            EXPECT_EQ(form().LiveSeries(5)->visible(), !fromImported);
        }
    }
}

// The status line lies over the chart's bottom edge: the time axis's labels move up out of its
// way while it is shown, and back when it goes.
TEST_F(WaveformWindowTest, TheTimeAxisKeepsClearOfTheStatusLine) {
    // Shows the window and draws at once, so the axis rect has a real layout to measure.
    form().show();
    tick(0);
    apply(waveformReportAll(0x10));
    form().replotNow();
    QCustomPlot& chart = *form().Chart1;
    const int bottomWithout = chart.axisRect()->bottom();
    // This is the height of the time axis's labels: the space below the axis rect, less the axis
    // padding.
    const int labelsBelowAxis = chart.height() - bottomWithout - chart.xAxis->padding();

    TempDir dir;
    fx().dialogs.answers.push_back({true, QString::fromStdString((dir.path() / "w.txt").string())});
    // A save makes the file status line appear over the chart's bottom edge.
    form().Button(3)->click();
    form().replotNow();
    const QLabel* line = form().findChild<QLabel*>(QStringLiteral("waveformFileStatusLabel"));
    ASSERT_NE(line, nullptr);
    ASSERT_FALSE(line->isHidden());
    // The bottom of the labels must not pass the top of the status line.
    EXPECT_LE(chart.axisRect()->bottom() + labelsBelowAxis, line->y());

    form().close();
    form().replotNow();
    // After closing, the axis rect returns to its first bottom.
    EXPECT_EQ(chart.axisRect()->bottom(), bottomWithout);
}

TEST_F(WaveformWindowTest, ExportsSayWhatTheyWroteAndWhere) {
    TempDir dir;
    tick(0);
    apply(waveformReportAll(0x10));
    const QString visibleCsv = QString::fromStdString((dir.path() / "visible.csv").string());
    const QString allCsv = QString::fromStdString((dir.path() / "all.csv").string());
    const QString png = QString::fromStdString((dir.path() / "chart.png").string());
    const QString svg = QString::fromStdString((dir.path() / "chart.svg").string());
    // The folder "no" does not exist, so this export fails.
    const QString missing = QString::fromStdString((dir.path() / "no" / "x.csv").string());
    struct Case {
        const char* action;
        QString path;
        QString says;
    };
    // Each case names a context-menu action by object name, the path to answer its dialog with,
    // and the exact status text expected.
    const std::vector<Case> cases{
        {"actionExportVisibleCsv", visibleCsv,
         QStringLiteral("已将可见范围导出为 CSV：") + visibleCsv},
        {"actionExportAllCsv", allCsv, QStringLiteral("已将全部数据导出为 CSV：") + allCsv},
        {"actionExportImage", png, QStringLiteral("已将图表导出为图像：") + png},
#ifdef QUOR_SVG_EXPORT
        {"actionExportImage", svg, QStringLiteral("已将图表导出为图像：") + svg},
#endif
        {"actionExportAllCsv", missing, QStringLiteral("未导出，无法写入 ") + missing},
    };
    QMenu* menu = form().view().contextMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Actions are found by object name within the menu, so the same action can be triggered
        // twice with different paths.
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        fx().dialogs.answers.push_back({true, c.path});
        action->trigger();
        EXPECT_EQ(status(), c.says);
    }
    // Only the failed export shows a box; the successful ones report on the status line alone.
    EXPECT_EQ(fx().boxes.shown.size(), 1u);  // the failure
}

// The import lets the event loop run now and then; a report decoded meanwhile goes to the live
// line, never among the imported points.
TEST_F(WaveformWindowTest, ReportsArrivingDuringAnImportGoToTheLiveLines) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "long.txt";
    constexpr std::size_t lines = 150000;  // long enough to take several event-loop turns
    {
        // Every line is the same report, so channel 8 reads 0x48 throughout.
        const std::string line = dataLine(channelValues(0x40)) + "\r\n";
        std::ofstream out(file, std::ios::binary);
        for (std::size_t i = 0; i < lines; ++i) out << line;
    }
    tick(8);
    // The report enters on the kit side and must be read by the link before the import starts, so
    // it waits there undecoded while the file is read.
    fx().kit.injectReport(waveformReportAll(0x99));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every millisecond, for up to 5 s, until the link holds the report.
    while (fx().link().pendingReports() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(fx().link().pendingReports(), 0u);

    fx().dialogs.answers.push_back({true, QString::fromStdString(file.string())});
    form().Button(4)->click();
    // Runs the remaining events so any report still pending is decoded before the checks.
    fx().settle();

    const ChannelSeries& imported = line(8);
    // Expects the start point plus one point per line, no extra point at x 0, and 0x48 at every x
    // from 1 on, so the 0x99 report did not land among the imported points.
    ASSERT_EQ(imported.size(), lines + 1);
    EXPECT_TRUE(imported.extraAtZero().empty());
    EXPECT_EQ(imported.range(1, lines + 1), (ValueRange{0x48, 0x48}));
    // The live line took the report at x 1, after its start point.
    EXPECT_EQ(pointsOf(liveLine(8)), (Points{{0, 1300}, {1, 0x99}}));
}

}  // namespace
}  // namespace quor::test
