#pragma once
// Statistics of one channel over a span of samples, and the idle/touch reading of a key that
// tuning rests on: how noisy the key is untouched, how far a touch moves it, and whether the
// ratio of the two clears a minimum (5:1 is the usual figure for a robust key).
//
// The waveform window's statistics table and the `analyze` command share these functions, so
// both give the same figures for the same samples.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/key_names.h"

namespace quor {

inline constexpr double defaultMinSnr = 5.0;

struct SpanStatistics {
    std::size_t count = 0;
    double mean = 0;
    double min = 0;
    double max = 0;
    double peakToPeak = 0;  // max - min
    double rms = 0;         // population standard deviation about the mean
};

// Adds samples one at a time (Welford's update), so a span of any length is read once and in
// constant memory, without the rounding loss of summing squares.
class StatisticsAccumulator {
  public:
    void add(double value);
    std::size_t count() const { return count_; }
    // All fields 0 when nothing was added.
    SpanStatistics result() const;

  private:
    std::size_t count_ = 0;
    double mean_ = 0;
    double sumSquaredDeviations_ = 0;
    double min_ = 0;
    double max_ = 0;
};

SpanStatistics spanStatistics(std::span<const std::uint16_t> samples);

// One key read from an idle span and a touched span.
struct IdleTouchAnalysis {
    double baseline = 0;         // mean of the idle span
    double noisePeakToPeak = 0;  // max - min over the idle span
    double noiseRms = 0;         // population standard deviation over the idle span
    double signal = 0;           // |mean of the touched span - baseline|
    std::optional<double> snr;   // signal / noisePeakToPeak; none when the idle span is flat
    bool pass = false;
};

// A flat idle span has no noise to compare with: the key passes when a touch moves it at all.
IdleTouchAnalysis analyzeIdleTouch(const SpanStatistics& idle, const SpanStatistics& touched,
                                   double minSnr = defaultMinSnr);

// The CSV of an analysis: header "channel,baseline,noise_pp,noise_rms,signal,snr,verdict" and one
// row per channel, numbers with four decimals, snr empty when there is none, verdict "pass" or
// "fail". Lines carry no line end.
std::string analysisCsvHeader();
std::string analysisCsvRow(std::string_view channel, const IdleTouchAnalysis& analysis);

// The statistics table as CSV: "channel,count,mean,min,max,noise_pp,noise_rms", then, when an
// idle and a touched span are marked, "baseline,idle_noise_pp,idle_noise_rms,signal,snr,verdict"
// with the analysis's figures.
std::string spanStatisticsCsvHeader(bool withAnalysis);
std::string spanStatisticsCsvRow(std::string_view channel, const SpanStatistics& span,
                                 const IdleTouchAnalysis* analysis);

// Four decimals, '.' as the decimal point whatever the locale.
std::string fixed4(double value);

// channelName and channelIndex: how channels are named in files and tables.

}  // namespace quor
