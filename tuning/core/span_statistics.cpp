/*
 * Computes count, mean, extremes, peak-to-peak and population rms in one pass, derives an
 * idle/touch analysis from two such results, and formats both as CSV with four-decimal numbers.
 */
#include "tuning/core/span_statistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quor {

void StatisticsAccumulator::add(double value) {
    ++count_;
    if (count_ == 1) {
        min_ = max_ = value;
    } else {
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
    }
    // delta is taken before the mean moves and multiplied by the deviation after it. For 2 then 4:
    // the mean goes 2 → 3, the sum goes 0 → 2·1 = 2, and rms = sqrt(2/2) = 1.
    const double delta = value - mean_;
    mean_ += delta / static_cast<double>(count_);
    sumSquaredDeviations_ += delta * (value - mean_);
}

SpanStatistics StatisticsAccumulator::result() const {
    SpanStatistics s;
    if (count_ == 0) return s;
    s.count = count_;
    s.mean = mean_;
    s.min = min_;
    s.max = max_;
    s.peakToPeak = max_ - min_;
    // max(0, …) keeps a tiny negative sum from rounding out of sqrt.
    s.rms = std::sqrt(std::max(0.0, sumSquaredDeviations_ / static_cast<double>(count_)));
    return s;
}

SpanStatistics spanStatistics(std::span<const std::uint16_t> samples) {
    StatisticsAccumulator acc;
    for (std::uint16_t v : samples) acc.add(v);
    return acc.result();
}

IdleTouchAnalysis analyzeIdleTouch(const SpanStatistics& idle, const SpanStatistics& touched,
                                   double minSnr) {
    IdleTouchAnalysis a;
    a.baseline = idle.mean;
    a.noisePeakToPeak = idle.peakToPeak;
    a.noiseRms = idle.rms;
    a.signal = std::abs(touched.mean - idle.mean);
    // snr is set only when there is idle noise to divide by.
    if (a.noisePeakToPeak > 0) {
        a.snr = a.signal / a.noisePeakToPeak;
        a.pass = *a.snr >= minSnr;
    } else {
        a.pass = a.signal > 0;
    }
    return a;
}

std::string analysisCsvHeader() {
    return "channel,baseline,noise_pp,noise_rms,signal,snr,verdict";
}

std::string fixed4(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return std::string(buffer, result.ptr);
}

std::string analysisCsvRow(std::string_view channel, const IdleTouchAnalysis& a) {
    std::string row(channel);
    // Baseline, noise_pp, noise_rms and signal come in the header's order.
    for (double v : {a.baseline, a.noisePeakToPeak, a.noiseRms, a.signal}) {
        row += ',';
        row += fixed4(v);
    }
    row += ',';
    if (a.snr) row += fixed4(*a.snr);
    row += a.pass ? ",pass" : ",fail";
    return row;
}

std::string spanStatisticsCsvHeader(bool withAnalysis) {
    std::string header = "channel,count,mean,min,max,noise_pp,noise_rms";
    if (withAnalysis) header += ",baseline,idle_noise_pp,idle_noise_rms,signal,snr,verdict";
    return header;
}

std::string spanStatisticsCsvRow(std::string_view channel, const SpanStatistics& span,
                                 const IdleTouchAnalysis* analysis) {
    std::string row(channel);
    row += ',';
    row += std::to_string(span.count);
    for (double v : {span.mean, span.min, span.max, span.peakToPeak, span.rms}) {
        row += ',';
        // With no samples the number fields stay empty; only the count reads 0.
        if (span.count > 0) row += fixed4(v);
    }
    if (analysis) {
        const std::string tail = analysisCsvRow("", *analysis);  // starts with the comma
        row += tail;
    }
    return row;
}

}  // namespace quor
