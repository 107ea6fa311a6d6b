/*
 * Hands each request to a RunPacer with the interval now in force, and times each draw. A smoothed
 * draw cost stretches that interval when a share budget is set.
 */
#include "ui/replot_coalescer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace quor {

ReplotCoalescer::ReplotCoalescer(std::function<void()> draw, QObject* parent, int intervalMs)
    : QObject(parent),
      draw_(std::move(draw)),
      pacer_([this] { drawNow(); }, RunPacer::DueRun::nextTurn),
      intervalMs_(intervalMs) {
    costClock_ = [clock = std::make_shared<QElapsedTimer>()] {
        if (!clock->isValid()) clock->start();
        return clock->nsecsElapsed();
    };
}

void ReplotCoalescer::request() {
    pacer_.request(effectiveInterval());
}

void ReplotCoalescer::flush() {
    if (pacer_.waiting()) drawNow();
}

int ReplotCoalescer::effectiveInterval() const {
    if (shareBudget_ <= 0) return intervalMs_;
    // For example, a 10 ms draw cost with a share of 0.1 gives 100 ms, which is clamped between
    // the set interval and 250 ms.
    const double stretched = drawCostMs_ / shareBudget_;
    return std::clamp(static_cast<int>(std::ceil(stretched)), intervalMs_,
                      std::max(intervalMs_, longestIntervalMs));
}

void ReplotCoalescer::drawNow() {
    pacer_.ranNow();
    ++framesDrawn_;
    const qint64 start = costClock_();
    if (draw_) draw_();
    // Nanosecond readings are scaled to milliseconds. The first draw sets the average outright;
    // each later draw weighs in at a quarter.
    const double costMs = static_cast<double>(costClock_() - start) * 1e-6;
    // Smoothed, so that one slow draw (a resize, a page fault) does not halve the frame rate.
    drawCostMs_ = framesDrawn_ == 1 ? costMs : 0.75 * drawCostMs_ + 0.25 * costMs;
}

}  // namespace quor
