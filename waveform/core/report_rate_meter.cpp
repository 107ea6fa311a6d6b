/*
 * Turns report timestamps into rates. ArrivalRate counts arrivals over windows of a second and
 * rounds the result. RecordingRate counts the reports logged since the log last started anew.
 * ReportRateMeter feeds both with each report and keeps the first arrival rate for the time axis
 * until a first sample clears it.
 */
#include "waveform/core/report_rate_meter.h"

#include <cmath>

namespace quor {

void ArrivalRate::note(std::int64_t nowNs) {
    // The first call, a gap over 0.5 s or a clock going backwards opens a new window. The report
    // that opens it is not counted: 101 reports 10 ms apart close the window at 1 s with a count
    // of 100, which gives 100 per second.
    if (!started_ || nowNs - last_ > gapNs || nowNs < last_) {
        started_ = true;
        windowStart_ = nowNs;
        last_ = nowNs;
        count_ = 0;
        return;
    }
    last_ = nowNs;
    ++count_;
    const std::int64_t elapsed = nowNs - windowStart_;
    if (elapsed >= windowNs) {
        const double measured = static_cast<double>(count_) * 1e9 / static_cast<double>(elapsed);
        // Rounds to three significant figures: 123.456 gives a magnitude of 1 and 123, and 1234.5
        // gives a magnitude of 10 and 1230.
        const double magnitude = std::pow(10.0, std::floor(std::log10(measured)) - 2);
        rate_ = std::round(measured / magnitude) * magnitude;
        windowStart_ = nowNs;
        count_ = 0;
    }
}

void ArrivalRate::reset() {
    *this = ArrivalRate();
}

void RecordingRate::note(double seconds, std::int64_t wallClockMs, std::size_t logLines) {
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

std::optional<double> RecordingRate::rate() const {
    const double span = lastSeconds_ - firstSeconds_;
    if (reports_ < 2 || span <= 0) return std::nullopt;
    // Counts intervals, not reports: 11 reports spread over 0.1 s give 100 per second.
    return static_cast<double>(reports_ - 1) / span;
}

std::optional<std::int64_t> RecordingRate::startWallClockMs() const {
    if (reports_ == 0) return std::nullopt;
    return startWallClockMs_;
}

void ReportRateMeter::note(const MeteredReport& report) {
    if (report.firstSample) restartTimeAxis();
    if (report.arrivalNs) {
        arrivals_.note(*report.arrivalNs);
        // Only the first rate measured is taken; later windows do not change it.
        if (!timeAxisRate_) timeAxisRate_ = arrivals_.rate();
    }
    recording_.note(report.loggedSeconds, report.wallClockMs, report.logLines);
}

void ReportRateMeter::restartTimeAxis() {
    arrivals_.reset();
    timeAxisRate_.reset();
}

}  // namespace quor
