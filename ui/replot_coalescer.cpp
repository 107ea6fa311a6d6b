#include "ui/replot_coalescer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace quor {

ReplotCoalescer::ReplotCoalescer(std::function<void()> draw, QObject* parent, int intervalMs)
    : QObject(parent), draw_(std::move(draw)), intervalMs_(intervalMs) {
    costClock_ = [clock = std::make_shared<QElapsedTimer>()] {
        if (!clock->isValid()) clock->start();
        return clock->nsecsElapsed();
    };
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { drawNow(); });
}

void ReplotCoalescer::request() {
    // Started only when idle: restarting on every change would hold the draw off for as long as
    // changes keep coming.
    if (timer_.isActive()) return;
    const int interval = effectiveInterval();
    const qint64 since = sinceDraw_.isValid() ? sinceDraw_.elapsed() : interval;
    timer_.start(static_cast<int>(std::max<qint64>(0, interval - since)));
}

void ReplotCoalescer::flush() {
    if (timer_.isActive()) drawNow();
}

int ReplotCoalescer::effectiveInterval() const {
    if (shareBudget_ <= 0) return intervalMs_;
    const double stretched = drawCostMs_ / shareBudget_;
    return std::clamp(static_cast<int>(std::ceil(stretched)), intervalMs_,
                      std::max(intervalMs_, longestIntervalMs));
}

void ReplotCoalescer::drawNow() {
    timer_.stop();
    sinceDraw_.start();
    ++framesDrawn_;
    const qint64 start = costClock_();
    if (draw_) draw_();
    const double costMs = static_cast<double>(costClock_() - start) * 1e-6;
    // Smoothed, so that one slow draw (a resize, a page fault) does not halve the frame rate.
    drawCostMs_ = framesDrawn_ == 1 ? costMs : 0.75 * drawCostMs_ + 0.25 * costMs;
}

}  // namespace quor
