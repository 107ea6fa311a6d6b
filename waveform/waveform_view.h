#pragma once
// The waveform chart as an instrument: a time axis, zoom and pan with the mouse wheel, drags and
// keys, a "newest N seconds" window while live, two cursors with a readout, a legend, and the
// exports, all from the chart's context menu too. Without any of these the chart spans all
// points of the visible lines, as it always has.
//
// Mouse: wheel zooms time around the pointer, Ctrl+wheel zooms values; a left drag pans time
// (Ctrl: values) or moves a cursor it starts on; a double click returns to the full view.
// Keys on the chart: + and - zoom time (Ctrl: values), Left/Right pan time, Up/Down pan values,
// Home full view, F follow the newest seconds, C cursors, L legend, Shift+Left/Right and
// Alt+Left/Right move cursor A and cursor B.
//
// x is the sample number of the recording, one per waveform report for all channels (see
// WaveformChannels); the time axis only labels it, in seconds when the report rate is known:
// live, the rate measured over the recording's first second, fixed from then until a new
// recording starts; for imported data, the rate recorded with the file when one is given
// (setImportedReportRate), sample numbers otherwise. Times therefore move only with the view or
// a cursor, never because the reports' arrival wavers.
#include <QObject>
#include <QPointF>
#include <QSharedPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/platform.h"
#include "base/session_state.h"
#include "waveform/core/waveform_view_math.h"
#include "waveform/waveform_channels.h"

class QAction;
class QActionGroup;
class QCustomPlot;
class QMenu;
class QMouseEvent;
class QKeyEvent;
class QWheelEvent;

namespace quor {

class TForm3;
class TimeAxisTicker;
class WaveformCursors;
class WaveformLegend;
class UnfedChannelMarks;
class WaveformExports;

class WaveformView : public QObject {
    Q_OBJECT
  public:
    WaveformView(TForm3& form, SessionState& state, Platform& platform);
    ~WaveformView() override;

    // Sets the axes for the next replot (in place of an automatic rescale) and brings the
    // cursors, the legend and the marks of unfed channels up to date.
    void applyRanges();
    // The rate (reports per second) recorded with the imported file; nothing when the file
    // came without one. Used while the window shows imported data.
    void setImportedReportRate(std::optional<double> rate);
    // The rate the time axis uses now; nothing when it shows sample numbers. Live, it is the
    // window's rate meter's (TForm3::rateMeter()).
    std::optional<double> reportRate() const;
    // Nanosecond clock that stamps the live reports' arrival (see TForm3::setArrivalClock).
    void setClock(std::function<std::int64_t()> nowNs);

    // --- View ---
    // Back to the automatic view spanning all points; ends following.
    void showFullView();
    // True while no zoom, pan or follow is in effect.
    bool fullView() const { return !xManual_ && !yManual_ && !followSeconds_; }
    // factor < 1 zooms in; the anchor (an axis value) keeps its place, the middle by default.
    void zoomTime(double factor, std::optional<double> anchor = std::nullopt);
    void zoomValues(double factor, std::optional<double> anchor = std::nullopt);
    // Moves the view by a fraction of its width (positive: later / higher values).
    void panTime(double fraction);
    void panValues(double fraction);
    // Shows the newest `seconds` while live and the rate is known; nothing ends it.
    void setFollowSeconds(std::optional<double> seconds);
    std::optional<double> followSeconds() const { return followSeconds_; }

    // --- Cursors and legend ---
    void setCursorsShown(bool shown);
    bool cursorsShown() const;
    // Cursor 0 (A) or 1 (B) at sample position x (rounded to a whole sample).
    void setCursor(int which, double x);
    double cursor(int which) const;
    QString cursorReadout() const;
    void setLegendShown(bool shown);
    bool legendShown() const;

    // Samples of the longest shown line inside the visible span, and between the two cursors
    // (both included) while they are shown. sampleSpansChanged() follows any change of either,
    // after the replot that made it.
    SampleSpan visibleSampleSpan() const;
    std::optional<SampleSpan> cursorSampleSpan() const;

    const WaveformChannels& channels() const { return channels_; }
    QMenu* contextMenu() const { return menu_; }
    WaveformExports& exports() { return *exports_; }
    UnfedChannelMarks& unfedMarks() { return *unfed_; }

  signals:
    void sampleSpansChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The translation of one of the view's texts.
    static QString text(const char* source);
    void buildMenu();
    void refresh();
    void updateMenuChecks();
    bool wheel(QWheelEvent* event);
    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool key(QKeyEvent* event);
    void moveCursorBySteps(int which, int steps);
    AxisSpan timeSpan() const;
    AxisSpan valueSpan() const;
    void fitValues(AxisSpan time);
    std::optional<double> followWidth() const;
    void checkSampleSpans();

    TForm3& form_;
    SessionState& state_;
    QCustomPlot& chart_;
    WaveformChannels channels_;
    std::optional<double> importedRate_;
    QSharedPointer<TimeAxisTicker> ticker_;

    std::optional<AxisSpan> xManual_;
    std::optional<AxisSpan> yManual_;
    std::optional<double> followSeconds_;
    double lastFollowSeconds_ = 10;

    enum class Drag { none, time, values, cursorA, cursorB };
    Drag drag_ = Drag::none;
    QPointF dragFrom_;
    AxisSpan dragTime_;
    AxisSpan dragValues_;

    std::unique_ptr<WaveformCursors> cursors_;
    std::unique_ptr<WaveformLegend> legend_;
    std::unique_ptr<UnfedChannelMarks> unfed_;
    std::unique_ptr<WaveformExports> exports_;

    QMenu* menu_ = nullptr;
    QAction* cursorsAction_ = nullptr;
    QAction* legendAction_ = nullptr;
    QActionGroup* followGroup_ = nullptr;

    SampleSpan lastVisible_;
    std::optional<SampleSpan> lastCursors_;
};

}  // namespace quor
