// The waveform chart's cursors and legend, and the spans of samples the statistics follow.
#include <algorithm>

#include "waveform/waveform_cursors.h"
#include "waveform/waveform_legend.h"
#include "waveform/waveform_view.h"

namespace quor {

void WaveformView::setCursorsShown(bool shown) {
    // The first time they are shown, the cursors go to one and two thirds of the view, so 0..300
    // gives 100 and 200; later shows keep the earlier positions.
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
    // Negative positions are clamped to sample 0.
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
    // Does nothing while the cursors are hidden; each step is cursorKeyStep of the current view.
    setCursor(which, cursor(which) + steps * cursorKeyStep(timeSpan()));
}

// --- Spans for the statistics ---

SampleSpan WaveformView::visibleSampleSpan() const {
    return samplesIn(timeSpan(), channels_.shownEnd());
}

std::optional<SampleSpan> WaveformView::cursorSampleSpan() const {
    if (!cursorsShown()) return std::nullopt;
    const double a = cursor(0);
    const double b = cursor(1);
    // Ordering the ends makes the span the same whichever cursor lies on the left.
    return samplesIn({std::min(a, b), std::max(a, b)}, channels_.shownEnd());
}

void WaveformView::checkSampleSpans() {
    const SampleSpan visible = visibleSampleSpan();
    const std::optional<SampleSpan> cursors = cursorSampleSpan();
    // Emits only on change; hiding the cursors counts as a change, because the cursor span becomes
    // nothing.
    if (visible == lastVisible_ && cursors == lastCursors_) return;
    lastVisible_ = visible;
    lastCursors_ = cursors;
    emit sampleSpansChanged();
}

}  // namespace quor
