#pragma once
// The real-time waveform window: one line per ticked key channel, with clear, pause, save and
// import. Widgets keep their form names as object names.
//
// The window shows either live data or one imported file, and says which: while a file is shown
// a bar names it and offers the way back to live. The two have their own lines, so the live lines
// go on taking reports behind the imported ones and come back as they are; a file that gives no
// data leaves the chart as it was. A one-line status at the bottom says what a save, an export
// or an import wrote or read.
//
// The recording is kept for hours at the kit's full rate: each channel's line is a
// WaveformPlottable over a ChannelSeries (2 bytes per sample), drawn per pixel column, and the
// chart is replotted at most once per display frame, never once per report.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/platform.h"
#include "base/session_state.h"
#include "recording/waveform_log.h"
#include "waveform/core/report_rate_meter.h"

class QLabel;
class QCheckBox;
class QPushButton;
class QFrame;
class QCustomPlot;

namespace quor {

class ReplotCoalescer;
class StatusLine;
class WarningStatusLine;
class WaveformImportBar;
class WaveformSetUpBar;
class WaveformPlottable;
class WaveformView;

class TForm3 : public QWidget {
    Q_OBJECT
  public:
    TForm3(SessionState& state, Platform& platform, QWidget* parent = nullptr);
    ~TForm3() override;

    QCheckBox* CheckBox(int n) const {
        return checkBoxes_.at(static_cast<std::size_t>(n));
    }                                                                                      // 1..16
    QPushButton* Button(int n) const { return buttons_.at(static_cast<std::size_t>(n)); }  // 1..4
    // Called by the report decoder for each waveform report (the report is in reportBuffer):
    // sixteen channel values from K chips, one streamed value from R5 chips.
    void plotWaveformFrame();
    void plotWaveformSingle();

    QCustomPlot* Chart1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;

    // --- Recording and window state ---

    // The main window's log, which "保存数据" writes out. Without one the save does nothing.
    void setWaveformLog(WaveformLog* log) { waveformLog_ = log; }
    // Called after each waveform report went to the log: it is metered (see rateMeter()). What
    // a full disk did to the log is told once the reports handed over with this one are done,
    // and the count of reports the log dropped is kept up to date at the bottom of the window.
    void noteReportLogged();
    // Shows what the log holds as imported data, as if read from its saved file: after the log
    // took over a recording left behind by a crash. `label` names it on the import bar.
    void showLogAsImported(const QString& label);
    // The rate of the live reports: the time axis and the set-up saved beside the data read it.
    const ReportRateMeter& rateMeter() const { return rateMeter_; }
    // Nanosecond clock that stamps a report's arrival for the meter (tests give a scripted one);
    // the time axis measures anew.
    void setArrivalClock(std::function<std::int64_t()> nowNs);

    // Series1..Series16: the line of channel k = n - 1 that is shown now, the imported one while
    // imported data are shown, else the live one.
    WaveformPlottable* Series(int n) const {
        return showingImported() ? ImportedSeries(n) : LiveSeries(n);
    }
    // The line live reports feed, and the line of the imported file (empty in live view).
    WaveformPlottable* LiveSeries(int n) const {
        return liveSeries_.at(static_cast<std::size_t>(n - 1));
    }
    WaveformPlottable* ImportedSeries(int n) const {
        return importedSeries_.at(static_cast<std::size_t>(n - 1));
    }
    // The colour of channel k's points (the restart point has its own, see plotWaveformFrame).
    QColor channelColour(int k) const { return channelColours_.at(static_cast<std::size_t>(k)); }

    // Bit k set: channel k is fed from live reports.
    std::uint32_t channelMask = 0;
    // 1: live samples are dropped (restarts still happen).
    std::uint8_t displayPaused = 0;
    // 1: the channel's next live sample clears its line and restarts it at x = 0.
    std::array<std::uint8_t, 16> restartPending{};
    // The value a channel starts at when ticked.
    std::array<std::int32_t, 16> channelStartValue{};

    // The four buttons and the close box, as the user triggers them.
    void Button1Click();  // "清除显示"
    void Button2Click();  // "暂停显示"
    void Button3Click();  // "保存数据"
    void Button4Click();  // "导入数据"
    // Back to the live lines, as they went on meanwhile; the imported data are dropped. Ticks
    // changed while the file was shown take effect on the live channels now. "清除显示" in
    // the imported view does the same: what it clears is the file's data.
    void BackToLiveButtonClick();

    // The line saying what the last file action wrote or read; the bar of the imported view.
    StatusLine& fileStatusLine() const { return *fileStatus_; }
    WaveformImportBar& importBar() const { return *importBar_; }

    // Replot coalescing: changes mark the chart dirty; one replot follows within a frame while
    // the window is shown, or when it is shown next.
    bool replotPending() const;
    // Replots so far (benchmarks); the frame interval, for a baseline with another rate.
    long replotsDrawn() const;
    void setReplotInterval(int intervalMs);
    // Share of the GUI thread the chart's redraws may take (0: none; replotShareBudget normally),
    // and the interval between redraws that results.
    static constexpr double replotShareBudget = 0.08;
    void setReplotShareBudget(double share);
    int replotInterval() const;
    // Rescales both axes to the visible lines and replots now (tests, benchmarks).
    void replotNow();

    // Lines of the last imported file that were outside the data format and skipped.
    std::uint64_t skippedImportLines() const { return skippedImportLines_; }
    // Time axis, zoom and pan, cursors, legend, exports and the marks of unfed channels; its
    // visibleSampleSpan(), cursorSampleSpan() and sampleSpansChanged() give the span in view.
    WaveformView& view() const { return *view_; }
    // The report rate recorded with the imported file (nothing: none was recorded); the time
    // axis shows seconds for imported data only with one.
    void setImportedReportRate(std::optional<double> reportsPerSecond);

    static constexpr const char* defaultSaveName = "VuveZaruzChanel.txt";
    static constexpr const char* fileFilter = "*.txt||*.*";

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildWidgets();       // tform3_widgets.cpp
    void connectBehaviours();  // tform3_behaviours.cpp
    void buildSeries();        // tform3_behaviours.cpp

    void channelBoxClick(int k);
    // Adds a start point at x = 0 of channel k; on an empty line it stands at `position`.
    void addStartPoint(int k, std::uint16_t value, std::int64_t position);
    // Appends imported values to channel k, the first from position `first`.
    void appendImported(int k, const std::vector<std::uint16_t>& values, std::int64_t first);
    // The sample number the log will give the report in the buffer; nothing when it gives none.
    std::optional<std::uint64_t> nextLoggedSample() const;
    // A report takes the next position; `logged` is its sample number in the log.
    void placeReport(std::optional<std::uint64_t> logged);
    void receiveReport(bool single);
    void applySampleOrigin();
    void meterLoggedReport();
    // Steps a and b of a live sample of channel k; returns the value after the 0 -> 10 rule.
    std::uint16_t feedChannel(int k, std::uint16_t value);
    void plotFrameFrom(const std::array<std::uint8_t, 65>& report);
    void plotSingleFrom(const std::array<std::uint8_t, 65>& report, std::uint8_t chipCode);
    void scheduleReplot();

    bool showingImported() const { return state_.showingImportedData != 0; }
    // Hides the live lines and shows the imported ones of the ticked boxes (once per file).
    void enterImportedView(const QString& path);
    // Empties and hides the imported lines and leaves imported mode.
    void dropImportedData();

    // tform3_files.cpp
    void importFile(const QString& path);
    // Rows of an import on their way to the imported lines.
    class ImportedRows;
    // Tells what a full disk under the recording's journal and spill did, each fact once per
    // episode (until the recording is cleared): the lines stopped growing, the log goes on in
    // memory up to its bound, the log drops reports. Shows the count of dropped reports.
    void noticeStoreTrouble();
    struct StoreNotices {
        bool linesFull = false;
        bool logInMemory = false;
        bool logDropping = false;
    };
    StoreNotices storeNoticesGiven_;
    std::uint64_t droppedReportsShown_ = 0;
    bool storeNoticeQueued_ = false;
    WarningStatusLine* droppedReportsLine_ = nullptr;

    SessionState& state_;
    Platform& platform_;
    std::array<QCheckBox*, 17> checkBoxes_{};
    std::array<QPushButton*, 5> buttons_{};
    std::array<WaveformPlottable*, 16> liveSeries_{};
    std::array<WaveformPlottable*, 16> importedSeries_{};
    // The boxes ticked when the imported view began: bit k = box k + 1.
    std::uint32_t ticksAtImport_ = 0;
    StatusLine* fileStatus_ = nullptr;
    WaveformImportBar* importBar_ = nullptr;
    std::array<QColor, 16> channelColours_{};
    WaveformLog* waveformLog_ = nullptr;
    WaveformView* view_ = nullptr;
    ReportRateMeter rateMeter_;
    std::function<std::int64_t()> arrivalClock_;
    // The report being decoded, between its plotting and its logging.
    MeteredReport pendingReport_;
    // The set-up bar whose clocks time the logged reports; found once, not per report.
    QPointer<WaveformSetUpBar> setUpBar_;
    ReplotCoalescer* replotFrames_ = nullptr;
    bool replotWhenShown_ = false;

    QString saveDialogFileName_;
    QString openDialogFileName_;

    // While an import reads its file it lets the event loop run: reports go on feeding the live
    // lines meanwhile, the close box waits.

    // The time base. Every live waveform report takes the next position of one count kept for
    // the whole run, and each line's placement says which position each of its points came from.
    // The chart shows a position as its sample number: the number the report has in the waveform
    // log's recording (its sample number in a saved file, and for `analyze`); positions before
    // the recording's first sample get numbers of 0 and below.
    // The position of the newest live report, and the position of the live recording's sample 0.
    // The imported lines count their own positions: the file's row numbers, from 1.
    std::int64_t position_ = 0;
    std::int64_t liveOrigin_ = 0;
    bool importRunning_ = false;
    std::uint64_t skippedImportLines_ = 0;
};

}  // namespace quor
