/*
 * Stores a line's placement as runs in which x and position advance together, and adds a run only
 * where a point breaks that step. Lookups go both ways by binary search over the runs. This needs
 * x and position to grow together, so that the runs stay sorted on both.
 */
#include "waveform/core/sample_placement.h"

#include <algorithm>
#include <cmath>

namespace quor {

void SamplePlacement::reset(std::int64_t position) {
    runs_.clear();
    runs_.push_back({0, position});
}

void SamplePlacement::place(std::size_t x, std::int64_t position) {
    if (!runs_.empty()) {
        const Run& last = runs_.back();
        const auto expected = last.position + static_cast<std::int64_t>(x - last.x);
        // Example: with the run {0,100}, place(5,105) adds nothing, while place(6,110) adds
        // {6,110}.
        if (x >= last.x && position == expected) return;
    }
    runs_.push_back({x, position});
}

// With the runs {0,100} and {6,110}, x = 4 gives 104 and x = 8 gives 112. An x before the first
// run is extrapolated back from that run.
std::int64_t SamplePlacement::positionOf(std::size_t x) const {
    if (runs_.empty()) return static_cast<std::int64_t>(x);
    auto it = std::upper_bound(runs_.begin(), runs_.end(), x,
                               [](std::size_t value, const Run& run) { return value < run.x; });
    if (it == runs_.begin())
        return runs_.front().position - static_cast<std::int64_t>(runs_.front().x - x);
    --it;
    return it->position + static_cast<std::int64_t>(x - it->x);
}

std::vector<SamplePlacement::Run>::const_iterator SamplePlacement::runAtOrBefore(
    double position) const {
    auto it = std::upper_bound(
        runs_.begin(), runs_.end(), position,
        [](double value, const Run& run) { return value < static_cast<double>(run.position); });
    return it == runs_.begin() ? runs_.end() : it - 1;
}

std::size_t SamplePlacement::firstAtOrAfter(double position, std::size_t size) const {
    if (std::isnan(position)) return size;
    if (runs_.empty()) {
        if (!(position > 0)) return 0;
        return static_cast<std::size_t>(std::min(std::ceil(position), static_cast<double>(size)));
    }
    const auto run = runAtOrBefore(position);
    if (run == runs_.end()) return std::min(runs_.front().x, size);
    // Example: position 107.5 with the runs {0,100} and {6,110} and size 10 finds the run {0,100}.
    // Its end is 6 and the offset is ceil(7.5) = 8, so the result is capped at 6: a position in a
    // gap falls on the next run's first point.
    const std::size_t end = run + 1 == runs_.end() ? size : std::min((run + 1)->x, size);
    const double offset = std::ceil(position - static_cast<double>(run->position));
    return static_cast<std::size_t>(
        std::min(static_cast<double>(run->x) + offset, static_cast<double>(end)));
}

std::size_t SamplePlacement::firstAfter(double position, std::size_t size) const {
    if (std::isnan(position)) return size;
    if (runs_.empty()) {
        if (!(position >= 0)) return 0;
        return static_cast<std::size_t>(
            std::min(std::floor(position) + 1, static_cast<double>(size)));
    }
    const auto run = runAtOrBefore(position);
    if (run == runs_.end()) return std::min(runs_.front().x, size);
    const std::size_t end = run + 1 == runs_.end() ? size : std::min((run + 1)->x, size);
    // Example: position 104 gives floor(4) + 1 = 5, so x = 5.
    const double offset = std::floor(position - static_cast<double>(run->position)) + 1;
    return static_cast<std::size_t>(
        std::min(static_cast<double>(run->x) + offset, static_cast<double>(end)));
}

double SamplePlacement::xAt(double position) const {
    if (runs_.empty()) return position;
    auto run = runAtOrBefore(position);
    if (run == runs_.end()) run = runs_.begin();
    const double x = static_cast<double>(run->x) + (position - static_cast<double>(run->position));
    if (run + 1 == runs_.end()) return x;
    // Example: position 104.5 gives 4.5, while 108 gives min(8, 6) = 6, so a gap falls on the next
    // point.
    return std::min(x, static_cast<double>((run + 1)->x));
}

}  // namespace quor
