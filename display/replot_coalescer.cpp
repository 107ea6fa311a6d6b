#include "display/replot_coalescer.h"

#include <algorithm>
#include <utility>

namespace quor {

ReplotCoalescer::ReplotCoalescer(std::function<void()> draw, QObject* parent, int intervalMs)
    : QObject(parent), draw_(std::move(draw)), intervalMs_(intervalMs) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { drawNow(); });
}

void ReplotCoalescer::request() {
    // Started only when idle: restarting on every change would hold the draw off for as long as
    // changes keep coming.
    if (timer_.isActive()) return;
    const qint64 since = sinceDraw_.isValid() ? sinceDraw_.elapsed() : intervalMs_;
    timer_.start(static_cast<int>(std::max<qint64>(0, intervalMs_ - since)));
}

void ReplotCoalescer::flush() {
    if (timer_.isActive()) drawNow();
}

void ReplotCoalescer::drawNow() {
    timer_.stop();
    sinceDraw_.start();
    ++framesDrawn_;
    if (draw_) draw_();
}

}  // namespace quor
