/*
 * Turns a rate into a clock period and counts how many periods have passed since the last due
 * point, so a late caller gets every missed scan at once.
 */
#include "virtualkit/scan_schedule.h"

#include <algorithm>

namespace quor::virtualkit {
namespace {

constexpr double maxReportsPerSecond = 1e6;

}  // namespace

ScanSchedule::ScanSchedule(std::function<Clock::time_point()> clock) : clock_(std::move(clock)) {}

double ScanSchedule::setRate(double rate) {
    rate = std::min(rate, maxReportsPerSecond);
    if (rate > 0) {
        period_ =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        // A rate too high for the clock's tick still gets one tick, which keeps running() true.
        if (period_ <= Clock::duration::zero()) period_ = Clock::duration(1);
    } else {
        period_ = Clock::duration::zero();
    }
    restart();
    return rate;
}

std::uint64_t ScanSchedule::takeDue() {
    if (!running()) return 0;
    const auto t = now();
    if (t < nextDue_) return 0;
    // With a 10 ms period, next due at 100 ms and now at 125 ms, the scan is 2 whole periods late;
    // adding the one due gives 3, and the next becomes due at 130 ms.
    const auto due = static_cast<std::uint64_t>((t - nextDue_) / period_) + 1;
    nextDue_ += period_ * static_cast<Clock::rep>(due);
    return due;
}

}  // namespace quor::virtualkit
