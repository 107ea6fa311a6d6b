#pragma once
// When the virtual kit's streamed scans fall due: one every period from a start point, on the
// kit's own clock (the steady clock, or a fake one a test drives). Not thread-safe; VirtualKit
// serialises calls.
#include <chrono>
#include <cstdint>
#include <functional>

namespace quor::virtualkit {

using Clock = std::chrono::steady_clock;

class ScanSchedule {
  public:
    // clock: empty means the steady clock.
    explicit ScanSchedule(std::function<Clock::time_point()> clock);

    Clock::time_point now() const { return clock_ ? clock_() : Clock::now(); }

    // Scans per second, capped; 0 or less: no scan ever falls due. The next scan falls one
    // period from now. Returns the rate in effect.
    double setRate(double rate);
    bool running() const { return period_ > Clock::duration::zero(); }
    // The next scan falls one period from now: after a power-on or a pause in the stream.
    void restart() { nextDue_ = now() + period_; }
    // Scans that fell due by now (0 before the next one); the schedule moves past them.
    std::uint64_t takeDue();
    // When the next scan falls due, on the steady clock that waits use.
    Clock::time_point nextDueForWaits() const { return Clock::now() + (nextDue_ - now()); }

  private:
    std::function<Clock::time_point()> clock_;
    Clock::duration period_{};
    Clock::time_point nextDue_{};
};

}  // namespace quor::virtualkit
