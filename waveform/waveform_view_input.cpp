// The waveform chart's mouse and keys (see waveform_view.h for what each does).
#include <qcustomplot.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "waveform/tform3.h"
#include "waveform/waveform_unfed_marks.h"
#include "waveform/waveform_view.h"

namespace quor {
namespace {

constexpr double zoomStep = 0.8;  // one wheel notch or key press
constexpr double panStep = 0.1;   // of the view's width, per arrow key
constexpr double cursorGrabPixels = 6;

}  // namespace

bool WaveformView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_) {
        // The boxes may have lost their feed while the window was hidden.
        if (event->type() == QEvent::Show) unfed_->refresh();
        // Returning false leaves every form event, Show included, to the form's own handling.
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
            // A release ends a drag and is consumed; without a drag it passes through.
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
            // Checks are synced first, since cursors or legend may have changed by key since the
            // last refresh.
            menu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            return false;
    }
}

bool WaveformView::wheel(QWheelEvent* event) {
    // One notch is 120 units: +240 gives factor 0.8² = 0.64 (zoom in), -120 gives 1.25 (zoom out).
    const double notches = event->angleDelta().y() / 120.0;
    // A purely horizontal scroll has no y delta and is passed on.
    if (notches == 0) return false;
    const double factor = std::pow(zoomStep, notches);
    const QPointF at = event->position();
    if (event->modifiers() & Qt::ControlModifier) {
        // The value under the pointer stays in place while zooming.
        zoomValues(factor, chart_.yAxis->pixelToCoord(at.y()));
    } else {
        zoomTime(factor, chart_.xAxis->pixelToCoord(at.x()));
    }
    event->accept();
    return true;
}

bool WaveformView::mousePress(QMouseEvent* event) {
    // Non-left presses pass through, so the right button still reaches the context menu.
    if (event->button() != Qt::LeftButton) return false;
    chart_.setFocus(Qt::MouseFocusReason);
    const QPointF at = event->position();
    // Plain drags pan; a press near a cursor overrides this below.
    drag_ = (event->modifiers() & Qt::ControlModifier) ? Drag::values : Drag::time;
    if (cursorsShown()) {
        for (int which = 0; which < 2; ++which) {
            // Checks both cursors within 6 pixels; B is tested last, so it wins when both are in
            // reach.
            if (std::fabs(chart_.xAxis->coordToPixel(cursor(which)) - at.x()) <= cursorGrabPixels)
                drag_ = which == 0 ? Drag::cursorA : Drag::cursorB;
        }
    }
    dragFrom_ = at;
    // The starting spans are kept so each move is computed from the press rather than accumulating
    // rounding.
    dragTime_ = timeSpan();
    dragValues_ = valueSpan();
    return true;
}

bool WaveformView::mouseMove(QMouseEvent* event) {
    // Ignores moves without a drag, or once the left button is no longer held.
    if (drag_ == Drag::none || !(event->buttons() & Qt::LeftButton)) return false;
    const QPointF at = event->position();
    const QRect plot = chart_.axisRect()->rect();
    switch (drag_) {
        case Drag::cursorA:
        case Drag::cursorB:
            setCursor(drag_ == Drag::cursorA ? 0 : 1, chart_.xAxis->pixelToCoord(at.x()));
            break;
        case Drag::time:
            // Skips a degenerate plot area and moves that do not change x.
            if (plot.width() <= 0 || at.x() == dragFrom_.x()) break;
            // The offset is press minus pointer, so dragging right brings earlier samples into
            // view.
            xManual_ = dragSpan(dragTime_, dragFrom_.x() - at.x(), plot.width());
            followSeconds_.reset();
            refresh();
            break;
        case Drag::values:
            if (plot.height() <= 0 || at.y() == dragFrom_.y()) break;
            // The operands are swapped compared with the time case, because pixel y grows downward
            // while values grow upward.
            yManual_ = dragSpan(dragValues_, at.y() - dragFrom_.y(), plot.height());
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
        // Accepts = as well, so the unshifted key on common layouts zooms in too.
        case Qt::Key_Equal:
            ctrl ? zoomValues(zoomStep) : zoomTime(zoomStep);
            return true;
        case Qt::Key_Minus:
            // 1.25 is the exact inverse of 0.8, so + then - restores the width unless a width
            // limit intervened.
            ctrl ? zoomValues(1 / zoomStep) : zoomTime(1 / zoomStep);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int direction = event->key() == Qt::Key_Right ? 1 : -1;
            // Shift takes precedence over Alt when both are held.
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
            // Toggles following, resuming with the last width (10 s until one is chosen).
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
