#include "waveform/core/report_rate_meter.h"

namespace quor {

void RecordingRateMeter::note(double seconds, std::int64_t wallClockMs, std::size_t logLines) {
    // A log that did not grow was emptied since the last report.
    if (reports_ == 0 || logLines <= lastLogLines_) {
        reports_ = 0;
        firstSeconds_ = seconds;
        startWallClockMs_ = wallClockMs;
    }
    ++reports_;
    lastSeconds_ = seconds;
    lastLogLines_ = logLines;
}

std::optional<double> RecordingRateMeter::rate() const {
    const double span = lastSeconds_ - firstSeconds_;
    if (reports_ < 2 || span <= 0) return std::nullopt;
    return static_cast<double>(reports_ - 1) / span;
}

std::optional<std::int64_t> RecordingRateMeter::startWallClockMs() const {
    if (reports_ == 0) return std::nullopt;
    return startWallClockMs_;
}

}  // namespace quor
