#pragma once
// The rate of waveform reports, measured once for everything that shows it. The window feeds one
// ReportRateMeter per report; the time axis reads the rate of the recording's first second, the
// set-up saved beside the data reads the rate over the whole recording and when it started.
//
// The time axis keeps the first rate measured, so that its labels move only with the view, never
// because the reports' arrival wavers; it measures anew when the log gives a report sample 1.
// The recording the set-up describes is what the waveform log holds: when the log was emptied
// (a project save or import, the generator) the next report starts a new one.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quor {

// Reports per second, measured from arrival times. Reports are counted over windows of a second
// or more; the rate of the last complete window is kept, rounded to three significant figures so
// that the time axis does not flicker. A pause in the stream longer than half a second starts a
// new window, so a stop and restart does not read as a slow rate.
class ArrivalRate {
  public:
    void note(std::int64_t nowNs);
    std::optional<double> rate() const { return rate_; }
    void reset();

  private:
    static constexpr std::int64_t windowNs = 1'000'000'000;
    static constexpr std::int64_t gapNs = 500'000'000;
    std::optional<double> rate_;
    std::int64_t windowStart_ = 0;
    std::int64_t last_ = 0;
    std::uint64_t count_ = 0;  // reports after windowStart_
    bool started_ = false;
};

// Reports per second over the waveform log's current recording, and when it started.
class RecordingRate {
  public:
    // A report was logged at `seconds` on a steady clock and `wallClockMs` (milliseconds since
    // 1970, UTC); `logLines` is the waveform log's line count after logging it.
    void note(double seconds, std::int64_t wallClockMs, std::size_t logLines);

    // Reports per second between the first and the last report; nothing before two reports
    // that lie apart in time.
    std::optional<double> rate() const;
    std::optional<std::int64_t> startWallClockMs() const;
    std::uint64_t reports() const { return reports_; }

  private:
    std::uint64_t reports_ = 0;
    double firstSeconds_ = 0;
    double lastSeconds_ = 0;
    std::int64_t startWallClockMs_ = 0;
    std::size_t lastLogLines_ = 0;
};

// One waveform report, once it was logged.
struct MeteredReport {
    // When it reached the reader (nanoseconds on a steady clock), for a report the chart drew;
    // nothing for one it did not (no chip whose reports it draws).
    std::optional<std::int64_t> arrivalNs;
    // The log gave it sample 1: the time axis measures anew.
    bool firstSample = false;
    // When it was logged: seconds on a steady clock, milliseconds since 1970 (UTC).
    double loggedSeconds = 0;
    std::int64_t wallClockMs = 0;
    // The waveform log's line count after logging it.
    std::size_t logLines = 0;
};

class ReportRateMeter {
  public:
    void note(const MeteredReport& report);

    // The time axis's rate: the first one measured since the axis last measured anew.
    std::optional<double> timeAxisRate() const { return timeAxisRate_; }
    // Forgets the time axis's rate; the next reports measure it again.
    void restartTimeAxis();

    // The set-up's figures over the log's current recording.
    std::optional<double> recordingRate() const { return recording_.rate(); }
    std::optional<std::int64_t> startWallClockMs() const { return recording_.startWallClockMs(); }
    std::uint64_t recordingReports() const { return recording_.reports(); }

  private:
    ArrivalRate arrivals_;
    std::optional<double> timeAxisRate_;
    RecordingRate recording_;
};

}  // namespace quor
