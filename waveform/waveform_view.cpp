/*
 * Keeps the chart's axes under three view states (a manual time span, a manual value span and a
 * follow width in seconds) and turns them into axis ranges whenever applyRanges runs. Each view
 * change sets or clears those states and then calls refresh, which syncs the menu checks and asks
 * the window to replot. applyRanges picks following over a manual time span over a full rescale,
 * then lets a manual value span override the fitted values. After every replot, checkSampleSpans
 * compares the visible and cursor sample spans with the last ones seen.
 */
#include "waveform/waveform_view.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <cmath>

#include "waveform/tform3.h"
#include "waveform/waveform_cursors.h"
#include "waveform/waveform_exports.h"
#include "waveform/waveform_legend.h"
#include "waveform/waveform_plottable.h"
#include "waveform/waveform_time_axis.h"
#include "waveform/waveform_unfed_marks.h"

namespace quor {
namespace {

// Width limit passed to zoomSpan with each time zoom, in samples.
constexpr double minTimeWidth = 4;   // samples
// The same limit for value zooms, in value units.
constexpr double minValueWidth = 2;  // value units

// Field-by-field conversions between QCustomPlot ranges and the view math's AxisSpan.
AxisSpan spanOf(const QCPRange& range) {
    return {range.lower, range.upper};
}

QCPRange rangeOf(AxisSpan span) {
    return {span.lower, span.upper};
}

}  // namespace

// Uses the same "WaveformView" context as the QT_TRANSLATE_NOOP markers, so extracted strings and
// lookups match.
QString WaveformView::text(const char* source) {
    return QCoreApplication::translate("WaveformView", source);
}

// Parented to the form, so Qt deletes the view together with the window.
WaveformView::WaveformView(TForm3& form, SessionState& state, Platform& platform)
    : QObject(&form),
      form_(form),
      state_(state),
      chart_(*form.Chart1),
      channels_(form),
      ticker_(new TimeAxisTicker) {
    setObjectName(QStringLiteral("WaveformView"));
    // The x axis gets its labels from ticker_, whose rate applyRanges sets before each layout.
    chart_.xAxis->setTicker(ticker_);
    // Lets a click or wheel give the chart keyboard focus, so key presses reach eventFilter.
    chart_.setFocusPolicy(Qt::WheelFocus);
    // The chart's events drive zoom, pan, cursors and the menu; the form is watched only for Show.
    chart_.installEventFilter(this);
    form_.installEventFilter(this);

    cursors_ = std::make_unique<WaveformCursors>(chart_);
    legend_ = std::make_unique<WaveformLegend>(chart_);
    unfed_ = std::make_unique<UnfedChannelMarks>(form_, state_, chart_);
    exports_ = std::make_unique<WaveformExports>(chart_, channels_, platform);
    // Must run before any refresh, because updateMenuChecks dereferences the actions and group
    // made here.
    buildMenu();

    // After the window's own handler of each box: the mark follows the new tick at once.
    for (int n = 1; n <= WaveformChannels::count; ++n) {
        connect(form_.CheckBox(n), &QCheckBox::toggled, this, [this] { unfed_->refresh(); });
    }
    // Comparing after the replot means sampleSpansChanged reflects the axes the replot just laid
    // out.
    connect(&chart_, &QCustomPlot::afterReplot, this, [this] { checkSampleSpans(); });
}

WaveformView::~WaveformView() = default;

// --- Rate and ranges ---

void WaveformView::setClock(std::function<std::int64_t()> nowNs) {
    form_.setArrivalClock(std::move(nowNs));
}

void WaveformView::setImportedReportRate(std::optional<double> rate) {
    // `!(x > 0)` also rejects NaN, so zero, negative, NaN and infinite rates all become nothing
    // and the axis shows sample numbers.
    if (rate && !(*rate > 0 && std::isfinite(*rate))) rate.reset();
    importedRate_ = rate;
    refresh();
}

std::optional<double> WaveformView::reportRate() const {
    // A nonzero showingImportedData selects the file's rate, which may be nothing; otherwise the
    // live rate meter decides.
    return state_.showingImportedData != 0 ? importedRate_ : form_.rateMeter().timeAxisRate();
}

std::optional<double> WaveformView::followWidth() const {
    const std::optional<double> rate = reportRate();
    // Following needs live data and a known rate; for example, 10 s at 250 reports per second
    // gives a width of 2500 samples.
    if (!followSeconds_ || !rate || state_.showingImportedData != 0) return std::nullopt;
    return *followSeconds_ * *rate;
}

// Sets the value axis to the union of every visible line's values inside the given time span.
void WaveformView::fitValues(AxisSpan time) {
    bool any = false;
    QCPRange values;
    for (int n = 1; n <= WaveformChannels::count; ++n) {
        const WaveformPlottable* line = form_.Series(n);
        if (!line->visible()) continue;
        bool found = false;
        // Only points whose keys lie inside the time span count; found stays false for a line with
        // none there.
        const QCPRange r = line->getValueRange(found, QCP::sdBoth, rangeOf(time));
        if (!found) continue;
        values =
            any ? QCPRange(std::min(values.lower, r.lower), std::max(values.upper, r.upper)) : r;
        any = true;
    }
    // With no visible line holding points in the span, the value axis keeps its previous range.
    if (!any) return;
    // A flat signal, for example all points at 3.0, would give a zero-height range, so it is
    // widened to 2..4.
    if (values.size() == 0) values = QCPRange(values.lower - 1, values.upper + 1);
    chart_.yAxis->setRange(values);
}

void WaveformView::applyRanges() {
    const std::optional<double> rate = reportRate();
    ticker_->setRate(rate);
    chart_.xAxis->setLabel(rate ? text(QT_TRANSLATE_NOOP("WaveformView", "时间 (秒)"))
                                : text(QT_TRANSLATE_NOOP("WaveformView", "样本")));

    const std::optional<double> follow = followWidth();
    if (follow) {
        const AxisSpan time =
            followSpan(static_cast<double>(channels_.shownNewest().value_or(-1)), *follow);
        chart_.xAxis->setRange(rangeOf(time));
        fitValues(time);
    } else if (xManual_) {
        chart_.xAxis->setRange(rangeOf(*xManual_));
        fitValues(*xManual_);
    } else {
        // The true argument restricts the rescale to visible lines.
        chart_.rescaleAxes(true);
    }
    // Applied last so a manual value span wins over both fitValues and the rescale.
    if (yManual_) chart_.yAxis->setRange(rangeOf(*yManual_));

    // Runs after the ranges are set, so cursors, legend and marks see the new axes.
    cursors_->update(channels_, rate);
    legend_->update(channels_);
    unfed_->refresh();
}

void WaveformView::refresh() {
    updateMenuChecks();
    form_.replotNow();
}

AxisSpan WaveformView::timeSpan() const {
    return spanOf(chart_.xAxis->range());
}

AxisSpan WaveformView::valueSpan() const {
    return spanOf(chart_.yAxis->range());
}

// --- View changes ---

void WaveformView::showFullView() {
    // Clearing all three states makes fullView() true and lets applyRanges fall back to
    // rescaleAxes.
    xManual_.reset();
    yManual_.reset();
    followSeconds_.reset();
    refresh();
}

void WaveformView::zoomTime(double factor, std::optional<double> anchor) {
    const AxisSpan span = timeSpan();
    // Any time zoom ends following; with no anchor it zooms about the middle, so 0..100 at 0.8
    // keeps 50 in place.
    xManual_ = zoomSpan(span, anchor.value_or((span.lower + span.upper) / 2), factor, minTimeWidth);
    followSeconds_.reset();
    refresh();
}

void WaveformView::zoomValues(double factor, std::optional<double> anchor) {
    const AxisSpan span = valueSpan();
    // Value zooms leave following alone, since following drives only the time axis.
    yManual_ =
        zoomSpan(span, anchor.value_or((span.lower + span.upper) / 2), factor, minValueWidth);
    refresh();
}

void WaveformView::panTime(double fraction) {
    const AxisSpan span = timeSpan();
    // The shift is a fraction of the current width: 0.1 on 0..200 moves the span by 20.
    xManual_ = panSpan(span, fraction * span.width());
    followSeconds_.reset();
    refresh();
}

void WaveformView::panValues(double fraction) {
    const AxisSpan span = valueSpan();
    yManual_ = panSpan(span, fraction * span.width());
    refresh();
}

void WaveformView::setFollowSeconds(std::optional<double> seconds) {
    // Zero, negative or NaN seconds turn following off.
    if (seconds && !(*seconds > 0)) seconds.reset();
    followSeconds_ = seconds;
    if (seconds) {
        // Remembered so the F key can resume following with the last width.
        lastFollowSeconds_ = *seconds;
        // Dropping the manual span means that when following ends, the time axis returns to the
        // automatic view rather than an old zoom.
        xManual_.reset();
    }
    refresh();
}

}  // namespace quor
