#pragma once
// A touch pass watched live, as the tuning guide runs it: the panel left alone for a set time,
// then the chosen keys pressed one at a time until the user ends the pass.
//
// Rows are kept exactly as the session's key-value recording holds them (times rounded to the
// microsecond, only the model's keys, only their touch bits), so that the analysis of the saved
// recording - what `tune` computes - is the analysis of these rows.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tuning/core/span_statistics.h"
#include "tuning/core/touch_pass.h"

namespace quor {

// The highest display value a key can show.
inline constexpr double displayTop = 199;

// A time as keyValueCsvRow writes it and the recording reader reads it back.
double recordedSeconds(double seconds);

// The rows as a key-value recording (header and rows, CR LF after each line).
std::string touchPassRecordingCsv(const TouchPassRows& rows);

// Reports per second over the rows; none for fewer than two rows or no time between them.
std::optional<double> rowRate(const TouchPassRows& rows);

// A key this noisy cannot reach the minimum SNR at all: even a press to the top of the display
// would give a signal under minSnr x its idle noise.
bool tooNoisyForMinSnr(const SpanStatistics& idle, double minSnr = defaultMinSnr);

class GuidePass {
  public:
    static constexpr double rowsAtTheShortestInterval = 10000;
    enum class Phase { notStarted, idle, presses, ended };
    struct Settings {
        int keyCount = 0;
        std::uint16_t keySet = 0;
        double idleSeconds = 5;
        // Live analyses are run at most this often, in the rows' time, for passes of up to
        // rowsAtTheShortestInterval rows, and less often in proportion beyond.
        double analysisInterval = 0.1;
    };
    struct Step {
        bool idleEnded = false;    // this report was the first after the idle span
        bool analysisDue = false;  // time for a live analysis of the rows so far
    };

    GuidePass() : rows_(0) {}

    // Forgets any earlier pass; the first report after this is the pass's time 0.
    void start(const Settings& settings);
    // One key-values report that reached the reader at `arrival` seconds (any steady clock).
    // Ignored unless the pass is running.
    Step add(double arrival, std::span<const std::uint32_t> values, std::uint16_t touchMask);
    // Ends the pass; the rows stay.
    void end();
    // The analysis has just run on the rows so far.
    void analysed();

    Phase phase() const { return phase_; }
    bool running() const { return phase_ == Phase::idle || phase_ == Phase::presses; }
    const Settings& settings() const { return settings_; }
    const TouchPassRows& rows() const { return rows_; }
    // Seconds of the latest row; 0 before the first.
    double elapsed() const;
    // Whole seconds of idle left to wait, rounded up; none before the first report.
    std::optional<int> idleSecondsLeft() const;

    // What the idle span showed, once it is over: per key its statistics, and the chosen keys
    // too noisy to pass.
    const std::vector<SpanStatistics>& idleStatistics() const { return idleStatistics_; }
    std::uint16_t noisyKeys() const { return noisyKeys_; }
    // Options of the live analysis: the captured idle span and the chosen keys.
    TouchPassOptions liveOptions() const;

  private:
    Settings settings_;
    Phase phase_ = Phase::notStarted;
    TouchPassRows rows_;
    double origin_ = 0;
    double idleEndSeconds_ = 0;  // time of the last idle row
    double lastAnalysis_ = 0;
    std::vector<SpanStatistics> idleStatistics_;
    std::uint16_t noisyKeys_ = 0;
};

// How far the pass has come, from a live analysis: per key its counted presses and the latest
// one, and the presses that were found but not counted.
struct KeyProgress {
    int counted = 0;
    std::optional<DetectedPress> latest;    // latest counted press
    std::optional<DetectedPress> rejected;  // latest uncounted press it was part of
};
struct PassProgress {
    std::vector<KeyProgress> keys;         // one per key of the rows
    std::vector<DetectedPress> uncounted;  // in time order
    // Every chosen key has a counted press.
    bool allCaught(std::uint16_t keySet) const;
};
PassProgress passProgress(const TouchPassResult& result, int keyCount);

// The mean value of a press's steady part (its whole span when that is empty).
double pressLevel(const TouchPassRows& rows, const DetectedPress& press);

}  // namespace quor
