#pragma once
// Keeps runs of some work (a drain of reports, a redraw) at least an interval apart. The first
// request after a quiet spell runs at once; requests that come sooner after the last run are
// gathered into one run when the interval is over. Runs made by other means count as runs too.
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace quor {

// How long a run asked for now must wait: 0 when it may run now. sinceLastRunMs < 0 means
// nothing has run yet.
qint64 waitBeforeRun(qint64 sinceLastRunMs, int intervalMs);

class RunPacer {
  public:
    // What a request does with a run that is due: run it inside the request, or on the next turn
    // of the event loop (the caller is then done with its own changes first).
    enum class DueRun { atOnce, nextTurn };

    // The run is the owner's; it calls ranNow() itself, as any run by other means does.
    RunPacer(std::function<void()> run, DueRun dueRun);
    RunPacer(const RunPacer&) = delete;
    RunPacer& operator=(const RunPacer&) = delete;

    // Asks for a run at most intervalMs after the last one. A run already waiting is kept as it
    // is: restarting it on every request would hold it off for as long as requests keep coming.
    void request(int intervalMs);
    // A run is waiting for its time.
    bool waiting() const { return timer_.isActive(); }
    // Forgets the waiting run.
    void cancel() { timer_.stop(); }
    // A run starts now: the interval counts from here, and a waiting run is no longer owed.
    void ranNow();

  private:
    std::function<void()> run_;
    DueRun dueRun_;
    QTimer timer_;
    QElapsedTimer sinceRun_;
};

}  // namespace quor
