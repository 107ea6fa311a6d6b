#pragma once
// Gathers redraw requests into at most one draw per frame interval. A report changes state at
// once; the picture follows at the display rate, and only when something asked for it.
//
// The first request after a quiet spell draws on the next turn of the event loop, so a single
// change (a drag, a typed threshold) shows without delay; requests during a busy spell (the kit's
// 1 000 reports a second) are gathered into one draw per interval. Nothing is drawn while no
// request is pending.
#include <QObject>
#include <functional>

#include "base/run_pacer.h"

namespace quor {

class ReplotCoalescer : public QObject {
    Q_OBJECT
  public:
    // About 28 frames a second: smooth for bars and lines, a small share of a core.
    static constexpr int defaultIntervalMs = 36;
    // The longest interval a share budget may stretch to: the picture still moves.
    static constexpr int longestIntervalMs = 250;

    explicit ReplotCoalescer(std::function<void()> draw, QObject* parent = nullptr,
                             int intervalMs = defaultIntervalMs);

    // Something visible changed: draw within one interval.
    void request();
    bool pending() const { return pacer_.waiting(); }
    // Draws now if a draw is pending.
    void flush();
    // Forgets a pending draw (the caller draws by other means).
    void cancel() { pacer_.cancel(); }

    void setInterval(int intervalMs) { intervalMs_ = intervalMs; }
    int interval() const { return intervalMs_; }
    // At most this share of the thread's time goes to drawing (0: no limit): when draws are
    // dear (many long lines, a slow machine) the interval grows, up to longestIntervalMs.
    void setShareBudget(double share) { shareBudget_ = share; }
    // The interval in force: the set one, stretched by the budget after the draws so far.
    int effectiveInterval() const;
    // Where draw times are read from (tests give a clock of their own), in nanoseconds.
    void setCostClock(std::function<qint64()> nowNs) { costClock_ = std::move(nowNs); }
    // Draws made so far.
    long framesDrawn() const { return framesDrawn_; }

  private:
    void drawNow();

    std::function<void()> draw_;
    RunPacer pacer_;
    int intervalMs_;
    long framesDrawn_ = 0;
    double shareBudget_ = 0;
    double drawCostMs_ = 0;  // smoothed over the last few draws
    std::function<qint64()> costClock_;
};

}  // namespace quor
