#include "tuning/core/touch_runs.h"

#include <algorithm>
#include <cstdlib>

namespace quor {
namespace {

// Wide enough that a plateau's own noise stays inside the band, narrow enough that the rise and
// the fall, which cross the whole gap between idle and pressed, fall outside it.
constexpr std::int64_t bandInSpreads = 3;

std::int64_t middleOf(std::vector<std::int64_t>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void take(std::span<const std::uint32_t> steady, bool touched, KeyExtremes& into) {
    if (steady.empty()) return;
    if (touched) {
        const std::uint32_t lowest = *std::min_element(steady.begin(), steady.end());
        into.lowestTouched = into.lowestTouched ? std::min(*into.lowestTouched, lowest) : lowest;
    } else {
        const std::uint32_t highest = *std::max_element(steady.begin(), steady.end());
        into.highestUntouched =
            into.highestUntouched ? std::max(*into.highestUntouched, highest) : highest;
    }
}

}  // namespace

SteadySpan steadySpan(std::span<const std::uint32_t> run, bool touched) {
    if (run.empty()) return {};
    std::vector<std::int64_t> values(run.begin(), run.end());
    const std::int64_t level = middleOf(values);
    for (std::size_t i = 0; i < run.size(); ++i)
        values[i] = std::abs(static_cast<std::int64_t>(run[i]) - level);
    const std::int64_t reach = bandInSpreads * std::max<std::int64_t>(middleOf(values), 1);
    const auto inBand = [&](std::uint32_t v) {
        const std::int64_t offset = static_cast<std::int64_t>(v) - level;
        return touched ? offset >= -reach : offset <= reach;
    };
    // The level itself is in the band, so both searches find a value.
    const auto first = std::find_if(run.begin(), run.end(), inBand);
    const auto last = std::find_if(run.rbegin(), run.rend(), inBand);
    return {static_cast<std::size_t>(first - run.begin()),
            run.size() - static_cast<std::size_t>(last - run.rbegin())};
}

void SteadyExtremesTracker::add(std::uint32_t value, bool touched) {
    if (!run_.empty() && touched != runTouched_) endRun();
    runTouched_ = touched;
    run_.push_back(value);
    ++(touched ? settled_.touchedReports : settled_.untouchedReports);
    if (run_.size() >= heldValues) settleOlderHalf();
}

KeyExtremes SteadyExtremesTracker::extremes() const {
    KeyExtremes e = settled_;
    if (!run_.empty()) {
        const SteadySpan s = spanOfHeld();
        take(std::span(run_).subspan(s.begin, s.end - s.begin), runTouched_, e);
    }
    return e;
}

SteadySpan SteadyExtremesTracker::spanOfHeld() const {
    SteadySpan s = steadySpan(run_, runTouched_);
    if (runStartSettled_) s.begin = 0;
    return s;
}

void SteadyExtremesTracker::endRun() {
    const SteadySpan s = spanOfHeld();
    take(std::span(run_).subspan(s.begin, s.end - s.begin), runTouched_, settled_);
    run_.clear();
    runStartSettled_ = false;
}

void SteadyExtremesTracker::settleOlderHalf() {
    const SteadySpan s = spanOfHeld();
    const std::size_t half = run_.size() / 2;
    // An older half that is all rise (or fall) is dropped and the start is looked for again.
    if (s.begin < half) {
        const std::size_t end = std::min(half, s.end);
        take(std::span(run_).subspan(s.begin, end - s.begin), runTouched_, settled_);
        runStartSettled_ = true;
    }
    run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(half));
}

}  // namespace quor
