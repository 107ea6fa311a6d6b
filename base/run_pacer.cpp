/*
 * Spaces runs by the time since ranNow() last restarted sinceRun_. A request either runs at once
 * or arms one single-shot timer whose timeout calls the run.
 */
#include "base/run_pacer.h"

#include <utility>

namespace quor {

qint64 waitBeforeRun(qint64 sinceLastRunMs, int intervalMs) {
    // With interval 100: 30 ms after a run the wait is 70, and nothing run yet (-1) or 120 ms
    // gives 0.
    if (sinceLastRunMs < 0 || sinceLastRunMs >= intervalMs) return 0;
    return intervalMs - sinceLastRunMs;
}

RunPacer::RunPacer(std::function<void()> run, DueRun dueRun)
    : run_(std::move(run)), dueRun_(dueRun) {
    timer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % off its time, which would blur a short interval.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (run_) run_();
    });
}

void RunPacer::request(int intervalMs) {
    if (timer_.isActive()) return;
    const qint64 wait = waitBeforeRun(sinceRun_.isValid() ? sinceRun_.elapsed() : -1, intervalMs);
    if (wait == 0 && dueRun_ == DueRun::atOnce) {
        if (run_) run_();
        return;
    }
    // With nextTurn, a wait of 0 arms a zero timer, so the run comes on the next turn of the event
    // loop.
    timer_.start(static_cast<int>(wait));
}

void RunPacer::ranNow() {
    timer_.stop();
    sinceRun_.start();
}

}  // namespace quor
