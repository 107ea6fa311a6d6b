#pragma once
// Gathers redraw requests into at most one draw per frame interval. A report changes state at
// once; the picture follows at the display rate, and only when something asked for it.
//
// The first request after a quiet spell draws on the next turn of the event loop, so a single
// change (a drag, a typed threshold) shows without delay; requests during a busy spell (the kit's
// 1 000 reports a second) are gathered into one draw per interval. Nothing is drawn while no
// request is pending.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace quor {

class ReplotCoalescer : public QObject {
    Q_OBJECT
  public:
    // About 33 frames a second: smooth for bars and lines, a small share of a core.
    static constexpr int defaultIntervalMs = 36;

    explicit ReplotCoalescer(std::function<void()> draw, QObject* parent = nullptr,
                             int intervalMs = defaultIntervalMs);

    // Something visible changed: draw within one interval.
    void request();
    bool pending() const { return timer_.isActive(); }
    // Draws now if a draw is pending.
    void flush();
    // Forgets a pending draw (the caller draws by other means).
    void cancel() { timer_.stop(); }

    void setInterval(int intervalMs) { intervalMs_ = intervalMs; }
    int interval() const { return intervalMs_; }
    // Draws made so far.
    long framesDrawn() const { return framesDrawn_; }

  private:
    void drawNow();

    std::function<void()> draw_;
    QTimer timer_;
    QElapsedTimer sinceDraw_;
    int intervalMs_;
    long framesDrawn_ = 0;
};

}  // namespace quor
