#pragma once
// Measures the rate of waveform reports over the current recording, and when it started, for
// the set-up saved beside the data. The recording is what the waveform log holds: when the log
// was emptied (a project save or import, the generator) the next report starts a new one.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quor {

class RecordingRateMeter {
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

}  // namespace quor
