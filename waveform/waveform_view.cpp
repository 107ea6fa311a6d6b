#include "waveform/waveform_view.h"

#include <qcustomplot.h>

#include <QActionGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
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

QString viewText(const char* text) {
    return QCoreApplication::translate("WaveformView", text);
}

constexpr double zoomStep = 0.8;     // one wheel notch or key press
constexpr double panStep = 0.1;      // of the view's width, per arrow key
constexpr double minTimeWidth = 4;   // samples
constexpr double minValueWidth = 2;  // value units
constexpr double cursorGrabPixels = 6;
constexpr int cursorStepsPerView = 100;  // a cursor key press moves 1/100 of the view
constexpr std::array<int, 5> followChoices{1, 5, 10, 30, 60};

AxisSpan spanOf(const QCPRange& range) {
    return {range.lower, range.upper};
}

QCPRange rangeOf(AxisSpan span) {
    return {span.lower, span.upper};
}

std::int64_t steadyNowNs() {
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.nsecsElapsed();
}

}  // namespace

WaveformView::WaveformView(TForm3& form, SessionState& state, Platform& platform)
    : QObject(&form),
      form_(form),
      state_(state),
      chart_(*form.Chart1),
      channels_(form),
      clock_(steadyNowNs),
      ticker_(new TimeAxisTicker) {
    setObjectName(QStringLiteral("WaveformView"));
    chart_.xAxis->setTicker(ticker_);
    chart_.setFocusPolicy(Qt::WheelFocus);
    chart_.installEventFilter(this);
    form_.installEventFilter(this);

    cursors_ = std::make_unique<WaveformCursors>(chart_);
    legend_ = std::make_unique<WaveformLegend>(chart_);
    unfed_ = std::make_unique<UnfedChannelMarks>(form_, state_, chart_);
    exports_ = std::make_unique<WaveformExports>(chart_, channels_, platform);
    buildMenu();

    // After the window's own handler of each box: the mark follows the new tick at once.
    for (int n = 1; n <= WaveformChannels::count; ++n) {
        connect(form_.CheckBox(n), &QCheckBox::toggled, this, [this] { unfed_->refresh(); });
    }
    connect(&chart_, &QCustomPlot::afterReplot, this, [this] { checkSampleSpans(); });
}

WaveformView::~WaveformView() = default;

void WaveformView::buildMenu() {
    menu_ = new QMenu(&chart_);
    menu_->setObjectName(QStringLiteral("WaveformViewMenu"));
    auto add = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(menu_, "actionFullView", viewText(QT_TRANSLATE_NOOP("WaveformView", "完整视图\tHome")),
        [this] { showFullView(); });

    QMenu* follow = menu_->addMenu(viewText(QT_TRANSLATE_NOOP("WaveformView", "跟随最新数据\tF")));
    followGroup_ = new QActionGroup(follow);
    QAction* off =
        add(follow, "actionFollowOff", viewText(QT_TRANSLATE_NOOP("WaveformView", "不跟随")),
            [this] { setFollowSeconds({}); });
    off->setCheckable(true);
    off->setChecked(true);
    followGroup_->addAction(off);
    for (int seconds : followChoices) {
        QAction* action = follow->addAction(
            viewText(QT_TRANSLATE_NOOP("WaveformView", "最新 %1 秒")).arg(seconds));
        action->setObjectName(QStringLiteral("actionFollow%1").arg(seconds));
        action->setCheckable(true);
        action->setData(seconds);
        followGroup_->addAction(action);
        connect(action, &QAction::triggered, this, [this, seconds] { setFollowSeconds(seconds); });
    }

    cursorsAction_ =
        add(menu_, "actionCursors", viewText(QT_TRANSLATE_NOOP("WaveformView", "显示光标\tC")),
            [this](bool on) { setCursorsShown(on); });
    cursorsAction_->setCheckable(true);
    legendAction_ =
        add(menu_, "actionLegend", viewText(QT_TRANSLATE_NOOP("WaveformView", "显示图例\tL")),
            [this](bool on) { setLegendShown(on); });
    legendAction_->setCheckable(true);
    menu_->addSeparator();
    add(menu_, "actionExportVisibleCsv",
        viewText(QT_TRANSLATE_NOOP("WaveformView", "导出可见范围为 CSV...")),
        [this] { exports_->exportCsv(visibleSampleSpan()); });
    add(menu_, "actionExportAllCsv",
        viewText(QT_TRANSLATE_NOOP("WaveformView", "导出全部数据为 CSV...")),
        [this] { exports_->exportCsv(std::nullopt); });
    add(menu_, "actionExportImage",
        viewText(QT_TRANSLATE_NOOP("WaveformView", "导出图表图像 (PNG/SVG)...")),
        [this] { exports_->exportImage(); });
}

void WaveformView::updateMenuChecks() {
    cursorsAction_->setChecked(cursorsShown());
    legendAction_->setChecked(legendShown());
    for (QAction* action : followGroup_->actions()) {
        const bool follows = followSeconds_ && action->data().toDouble() == *followSeconds_;
        action->setChecked(followSeconds_ ? follows : !action->data().isValid());
    }
}

// --- Rate and ranges ---

void WaveformView::noteLiveReport() {
    meter_.note(clock_());
    if (!liveRate_) liveRate_ = meter_.rate();
}

void WaveformView::startRecording() {
    meter_.reset();
    liveRate_.reset();
}

void WaveformView::setImportedReportRate(std::optional<double> rate) {
    if (rate && !(*rate > 0 && std::isfinite(*rate))) rate.reset();
    importedRate_ = rate;
    refresh();
}

std::optional<double> WaveformView::reportRate() const {
    return state_.showingImportedData != 0 ? importedRate_ : liveRate_;
}

std::optional<double> WaveformView::followWidth() const {
    const std::optional<double> rate = reportRate();
    if (!followSeconds_ || !rate || state_.showingImportedData != 0) return std::nullopt;
    return *followSeconds_ * *rate;
}

void WaveformView::fitValues(AxisSpan time) {
    bool any = false;
    QCPRange values;
    for (int n = 1; n <= WaveformChannels::count; ++n) {
        const WaveformPlottable* line = form_.Series(n);
        if (!line->visible()) continue;
        bool found = false;
        const QCPRange r = line->getValueRange(found, QCP::sdBoth, rangeOf(time));
        if (!found) continue;
        values =
            any ? QCPRange(std::min(values.lower, r.lower), std::max(values.upper, r.upper)) : r;
        any = true;
    }
    if (!any) return;
    if (values.size() == 0) values = QCPRange(values.lower - 1, values.upper + 1);
    chart_.yAxis->setRange(values);
}

void WaveformView::applyRanges() {
    const std::optional<double> rate = reportRate();
    ticker_->setRate(rate);
    chart_.xAxis->setLabel(rate ? viewText(QT_TRANSLATE_NOOP("WaveformView", "时间 (秒)"))
                                : viewText(QT_TRANSLATE_NOOP("WaveformView", "样本")));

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
        chart_.rescaleAxes(true);
    }
    if (yManual_) chart_.yAxis->setRange(rangeOf(*yManual_));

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
    xManual_.reset();
    yManual_.reset();
    followSeconds_.reset();
    refresh();
}

void WaveformView::zoomTime(double factor, std::optional<double> anchor) {
    const AxisSpan span = timeSpan();
    xManual_ = zoomSpan(span, anchor.value_or((span.lower + span.upper) / 2), factor, minTimeWidth);
    followSeconds_.reset();
    refresh();
}

void WaveformView::zoomValues(double factor, std::optional<double> anchor) {
    const AxisSpan span = valueSpan();
    yManual_ =
        zoomSpan(span, anchor.value_or((span.lower + span.upper) / 2), factor, minValueWidth);
    refresh();
}

void WaveformView::panTime(double fraction) {
    const AxisSpan span = timeSpan();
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
    if (seconds && !(*seconds > 0)) seconds.reset();
    followSeconds_ = seconds;
    if (seconds) {
        lastFollowSeconds_ = *seconds;
        xManual_.reset();
    }
    refresh();
}

void WaveformView::setCursorsShown(bool shown) {
    if (shown && !cursors_->placed()) {
        const AxisSpan span = timeSpan();
        cursors_->setPosition(0, span.lower + span.width() / 3);
        cursors_->setPosition(1, span.lower + 2 * span.width() / 3);
    }
    cursors_->setShown(shown);
    refresh();
}

bool WaveformView::cursorsShown() const {
    return cursors_->shown();
}

void WaveformView::setCursor(int which, double x) {
    cursors_->setPosition(which, std::max(0.0, x));
    refresh();
}

double WaveformView::cursor(int which) const {
    return cursors_->position(which);
}

QString WaveformView::cursorReadout() const {
    return cursors_->shown() ? cursors_->readout() : QString();
}

void WaveformView::setLegendShown(bool shown) {
    legend_->setShown(shown);
    refresh();
}

bool WaveformView::legendShown() const {
    return legend_->shown();
}

void WaveformView::moveCursorBySteps(int which, int steps) {
    if (!cursorsShown()) return;
    const double step = std::max(1.0, std::round(timeSpan().width() / cursorStepsPerView));
    setCursor(which, cursor(which) + steps * step);
}

// --- Spans for the statistics ---

SampleSpan WaveformView::visibleSampleSpan() const {
    return samplesIn(timeSpan(), channels_.shownEnd());
}

std::optional<SampleSpan> WaveformView::cursorSampleSpan() const {
    if (!cursorsShown()) return std::nullopt;
    const double a = cursor(0);
    const double b = cursor(1);
    return samplesIn({std::min(a, b), std::max(a, b)}, channels_.shownEnd());
}

void WaveformView::checkSampleSpans() {
    const SampleSpan visible = visibleSampleSpan();
    const std::optional<SampleSpan> cursors = cursorSampleSpan();
    if (visible == lastVisible_ && cursors == lastCursors_) return;
    lastVisible_ = visible;
    lastCursors_ = cursors;
    emit sampleSpansChanged();
}

// --- Mouse and keys ---

bool WaveformView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_) {
        // The boxes may have lost their feed while the window was hidden.
        if (event->type() == QEvent::Show) unfed_->refresh();
        return false;
    }
    if (watched != &chart_) return false;
    switch (event->type()) {
        case QEvent::Wheel:
            return wheel(static_cast<QWheelEvent*>(event));
        case QEvent::MouseButtonPress:
            return mousePress(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return mouseMove(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            if (drag_ == Drag::none) return false;
            drag_ = Drag::none;
            return true;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            drag_ = Drag::none;
            showFullView();
            return true;
        case QEvent::KeyPress:
            return key(static_cast<QKeyEvent*>(event));
        case QEvent::ContextMenu:
            updateMenuChecks();
            menu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            return false;
    }
}

bool WaveformView::wheel(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return false;
    const double factor = std::pow(zoomStep, notches);
    const QPointF at = event->position();
    if (event->modifiers() & Qt::ControlModifier) {
        zoomValues(factor, chart_.yAxis->pixelToCoord(at.y()));
    } else {
        zoomTime(factor, chart_.xAxis->pixelToCoord(at.x()));
    }
    event->accept();
    return true;
}

bool WaveformView::mousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return false;
    chart_.setFocus(Qt::MouseFocusReason);
    const QPointF at = event->position();
    drag_ = (event->modifiers() & Qt::ControlModifier) ? Drag::values : Drag::time;
    if (cursorsShown()) {
        for (int which = 0; which < 2; ++which) {
            if (std::fabs(chart_.xAxis->coordToPixel(cursor(which)) - at.x()) <= cursorGrabPixels)
                drag_ = which == 0 ? Drag::cursorA : Drag::cursorB;
        }
    }
    dragFrom_ = at;
    dragTime_ = timeSpan();
    dragValues_ = valueSpan();
    return true;
}

bool WaveformView::mouseMove(QMouseEvent* event) {
    if (drag_ == Drag::none || !(event->buttons() & Qt::LeftButton)) return false;
    const QPointF at = event->position();
    const QRect plot = chart_.axisRect()->rect();
    switch (drag_) {
        case Drag::cursorA:
        case Drag::cursorB:
            setCursor(drag_ == Drag::cursorA ? 0 : 1, chart_.xAxis->pixelToCoord(at.x()));
            break;
        case Drag::time:
            if (plot.width() <= 0 || at.x() == dragFrom_.x()) break;
            xManual_ =
                panSpan(dragTime_, (dragFrom_.x() - at.x()) * dragTime_.width() / plot.width());
            followSeconds_.reset();
            refresh();
            break;
        case Drag::values:
            if (plot.height() <= 0 || at.y() == dragFrom_.y()) break;
            yManual_ = panSpan(dragValues_,
                               (at.y() - dragFrom_.y()) * dragValues_.width() / plot.height());
            refresh();
            break;
        case Drag::none:
            break;
    }
    return true;
}

bool WaveformView::key(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ctrl ? zoomValues(zoomStep) : zoomTime(zoomStep);
            return true;
        case Qt::Key_Minus:
            ctrl ? zoomValues(1 / zoomStep) : zoomTime(1 / zoomStep);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int direction = event->key() == Qt::Key_Right ? 1 : -1;
            if (mods & Qt::ShiftModifier) {
                moveCursorBySteps(0, direction);
            } else if (mods & Qt::AltModifier) {
                moveCursorBySteps(1, direction);
            } else {
                panTime(direction * panStep);
            }
            return true;
        }
        case Qt::Key_Up:
            panValues(panStep);
            return true;
        case Qt::Key_Down:
            panValues(-panStep);
            return true;
        case Qt::Key_Home:
            showFullView();
            return true;
        case Qt::Key_F:
            setFollowSeconds(followSeconds_ ? std::nullopt
                                            : std::optional<double>(lastFollowSeconds_));
            return true;
        case Qt::Key_C:
            setCursorsShown(!cursorsShown());
            return true;
        case Qt::Key_L:
            setLegendShown(!legendShown());
            return true;
        default:
            return false;
    }
}

}  // namespace quor
