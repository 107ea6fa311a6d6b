/*
 * Builds the rows of a live touch pass and tracks its phases. start resets all state, and add
 * records each report in the recording's form. add also ends the idle phase on the first report at
 * or past idleSeconds and flags when a live analysis is due, while analysed restarts that timing.
 * The idle rows yield per-key statistics and the chosen keys that are too noisy. The free
 * functions serialise the rows, measure their rate and condense an analysis result into per-key
 * progress.
 */
#include "tuning/core/guide_pass.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tuning/core/key_value_recording.h"

namespace quor {

double recordedSeconds(double seconds) {
    char text[40];
    const auto written =
        std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 6);
    double read = 0;
    std::from_chars(text, written.ptr, read);
    return read;
}

std::string touchPassRecordingCsv(const TouchPassRows& rows) {
    std::string csv = keyValueCsvHeader(rows.keyCount()) + "\r\n";
    std::vector<std::uint32_t> values(static_cast<std::size_t>(rows.keyCount()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int k = 0; k < rows.keyCount(); ++k)
            values[static_cast<std::size_t>(k)] = rows.value(r, k);
        csv += keyValueCsvRow(rows.seconds(r), values, rows.touchMask(r));
        csv += "\r\n";
    }
    return csv;
}

// The rate is rows minus one over the first-to-last span: 11 rows from 0 to 0.1 s give 100 reports
// per second.
std::optional<double> rowRate(const TouchPassRows& rows) {
    if (rows.size() < 2) return std::nullopt;
    const double span = rows.seconds(rows.size() - 1) - rows.seconds(0);
    if (span <= 0) return std::nullopt;
    return static_cast<double>(rows.size() - 1) / span;
}

// A key with no idle rows or a flat idle is never flagged. With mean 20, peak-to-peak 30 and
// minSnr 6, the sum 20 + 180 = 200 exceeds displayTop 199, so that key is flagged.
bool tooNoisyForMinSnr(const SpanStatistics& idle, double minSnr) {
    if (idle.count == 0 || idle.peakToPeak <= 0) return false;
    return idle.mean + minSnr * idle.peakToPeak > displayTop;
}

void GuidePass::start(const Settings& settings) {
    settings_ = settings;
    // Keys are bit positions in 16-bit masks, so keyCount is kept within 0..16.
    settings_.keyCount = std::clamp(settings.keyCount, 0, 16);
    phase_ = Phase::idle;
    rows_ = TouchPassRows(settings_.keyCount);
    origin_ = 0;
    idleEndSeconds_ = 0;
    lastAnalysis_ = 0;
    idleStatistics_.clear();
    noisyKeys_ = 0;
}

GuidePass::Step GuidePass::add(double arrival, std::span<const std::uint32_t> values,
                               std::uint16_t touchMask) {
    Step step;
    if (!running()) return step;
    // The first row's arrival becomes time 0.
    if (rows_.size() == 0) origin_ = arrival;
    // A report read before the first one and shown after it counts as time 0.
    const double seconds = recordedSeconds(std::max(0.0, arrival - origin_));
    // Touch bits of keys the model does not have are not in a recording.
    const auto modelKeys = static_cast<std::uint16_t>((1U << settings_.keyCount) - 1U);
    const std::size_t count = std::min(values.size(), static_cast<std::size_t>(settings_.keyCount));

    // The idle phase ends before the triggering report is added, so the idle statistics cover only
    // earlier rows and idleEndSeconds_ is the last of them. With idleSeconds 5 and reports at 4.98
    // and 5.01, the idle phase ends at 4.98. Only keys in keySet can be marked noisy.
    if (phase_ == Phase::idle && seconds >= settings_.idleSeconds && rows_.size() > 0) {
        phase_ = Phase::presses;
        step.idleEnded = true;
        idleEndSeconds_ = rows_.seconds(rows_.size() - 1);
        lastAnalysis_ = seconds;
        idleStatistics_.assign(static_cast<std::size_t>(settings_.keyCount), {});
        for (int k = 0; k < settings_.keyCount; ++k) {
            StatisticsAccumulator idle;
            for (std::size_t r = 0; r < rows_.size(); ++r) idle.add(rows_.value(r, k));
            idleStatistics_[static_cast<std::size_t>(k)] = idle.result();
            if (((settings_.keySet >> k) & 1U) != 0 &&
                tooNoisyForMinSnr(idleStatistics_[static_cast<std::size_t>(k)]))
                noisyKeys_ = static_cast<std::uint16_t>(noisyKeys_ | (1U << k));
        }
    }
    // The report that ended the idle phase is added here as the first row of the press phase.
    rows_.add(seconds, values.first(count), static_cast<std::uint16_t>(touchMask & modelKeys));
    // Times are whole microseconds: a difference that prints as the interval counts as it.
    // Each analysis reads every row so far: the interval grows with the rows, so that a long
    // pass at the kit's full rate costs the GUI thread no more than a short one.
    const double interval =
        settings_.analysisInterval *
        std::max(1.0, static_cast<double>(rows_.size()) / rowsAtTheShortestInterval);
    // With an analysisInterval of 0.1 and 20000 rows, the interval is 0.2 s. The report that ends
    // the idle phase never asks for an analysis itself; it only sets lastAnalysis_.
    if (phase_ == Phase::presses && !step.idleEnded && seconds - lastAnalysis_ >= interval - 0.5e-6)
        step.analysisDue = true;
    return step;
}

void GuidePass::end() {
    if (phase_ != Phase::notStarted) phase_ = Phase::ended;
}

// The analysis interval restarts from the latest row's time.
void GuidePass::analysed() {
    lastAnalysis_ = elapsed();
}

double GuidePass::elapsed() const {
    return rows_.size() > 0 ? rows_.seconds(rows_.size() - 1) : 0;
}

// With idleSeconds 5, an elapsed time of 3.2 leaves ceil(1.8) = 2, and past 5 the result stays at
// 0.
std::optional<int> GuidePass::idleSecondsLeft() const {
    if (rows_.size() == 0) return std::nullopt;
    return std::max(0, static_cast<int>(std::ceil(settings_.idleSeconds - elapsed())));
}

// Until the idle phase ends, idleEndSeconds_ is 0, so the idle span is 0..0.
TouchPassOptions GuidePass::liveOptions() const {
    TouchPassOptions options;
    options.idle = std::pair{0.0, idleEndSeconds_};
    options.keySet = settings_.keySet;
    return options;
}

// Only chosen bits below keys.size() are checked, and a choice with no such keys gives false.
bool PassProgress::allCaught(std::uint16_t keySet) const {
    bool any = false;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (((keySet >> k) & 1U) == 0) continue;
        any = true;
        if (keys[k].counted == 0) return false;
    }
    return any;
}

// Each counted press raises its key's count and replaces `latest`. An uncounted press is listed
// and set as `rejected` on both its key and otherKey. Key numbers outside 0..keyCount-1 are
// ignored by progressOf.
PassProgress passProgress(const TouchPassResult& result, int keyCount) {
    PassProgress progress;
    progress.keys.resize(static_cast<std::size_t>(std::max(0, keyCount)));
    auto progressOf = [&progress](int key) -> KeyProgress* {
        if (key < 0 || static_cast<std::size_t>(key) >= progress.keys.size()) return nullptr;
        return &progress.keys[static_cast<std::size_t>(key)];
    };
    for (const DetectedPress& press : result.presses) {
        if (press.counted()) {
            if (KeyProgress* p = progressOf(press.key)) {
                ++p->counted;
                p->latest = press;
            }
            continue;
        }
        progress.uncounted.push_back(press);
        for (int key : {press.key, press.otherKey})
            if (KeyProgress* p = progressOf(key)) p->rejected = press;
    }
    return progress;
}

// Averages the key's values over [begin, end) with end clipped to the rows, so values 10, 12 and
// 14 give 12. An invalid key or an empty span gives 0.
double pressLevel(const TouchPassRows& rows, const DetectedPress& press) {
    std::size_t begin = press.steady.empty() ? press.firstRow : press.steady.begin;
    std::size_t end = press.steady.empty() ? press.endRow : press.steady.end;
    end = std::min(end, rows.size());
    if (press.key < 0 || press.key >= rows.keyCount() || begin >= end) return 0;
    double sum = 0;
    for (std::size_t r = begin; r < end; ++r) sum += rows.value(r, press.key);
    return sum / static_cast<double>(end - begin);
}

}  // namespace quor
