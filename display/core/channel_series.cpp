/*
 * Keeps a channel's samples in a chunked array and, as they are appended, folds every complete
 * block of 16 into a min/max pyramid. Level 0 holds one range per 16 samples, and each level above
 * holds one range per 8 entries of the level below. append tracks the partial block in openBlock_
 * and hands it to pushToLevel when its 16th sample lands; pushToLevel cascades upward whenever a
 * group of 8 fills. range reads raw samples only at the ragged ends of an interval and takes whole
 * blocks from the highest level that covers them. Extra x = 0 points are kept apart and join only
 * intervals that start at 0.
 */
#include "display/core/channel_series.h"

#include <algorithm>

namespace quor {

namespace {

// A full view runs these for a few dozen values per pixel column of every line. Plain compares,
// always inlined, keep that quick in unoptimised builds too; optimised code is the same.
[[gnu::always_inline]] inline void widen(ValueRange& r, std::uint16_t v) {
    if (v < r.min) r.min = v;
    if (v > r.max) r.max = v;
}

[[gnu::always_inline]] inline void widen(ValueRange& r, ValueRange other) {
    if (other.min < r.min) r.min = other.min;
    if (other.max > r.max) r.max = other.max;
}

}  // namespace

// openBlock_ is left alone because the next append, at size 0, overwrites it.
void ChannelSeries::clear() {
    samples_.clear();
    levels_.clear();
    levels_.shrink_to_fit();
    extraAtZero_.clear();
    extraAtZero_.shrink_to_fit();
    firstPointColour_.reset();
}

void ChannelSeries::append(std::uint16_t value) {
    // blockMask is 15: a size that is a multiple of 16 before the push means this value opens a
    // fresh block.
    constexpr std::size_t blockMask = (std::size_t{1} << firstLevelShift) - 1;
    if ((samples_.size() & blockMask) == 0) {
        openBlock_ = {value, value};
    } else {
        widen(openBlock_, value);
    }
    samples_.push_back(value);
    // Example: the 16th sample makes the size 16 and pushes the range of samples 0..15 to level 0.
    if ((samples_.size() & blockMask) == 0) pushToLevel(0, openBlock_);
}

// A level is created only when reached, and level + 1 is only reached from an existing level, so
// levels_ grows by one at a time.
void ChannelSeries::pushToLevel(std::size_t level, ValueRange r) {
    if (level == levels_.size()) levels_.emplace_back();
    Level& entries = levels_[level];
    entries.push_back(r);
    constexpr std::size_t group = std::size_t{1} << levelShift;
    const std::size_t n = entries.size();
    // Each time a level's count reaches a multiple of 8, its last 8 entries merge into one parent;
    // the 8th level-0 entry, after 128 samples, gives the first level-1 entry.
    if (n % group != 0) return;
    ValueRange parent = entries[n - group];
    for (std::size_t i = n - group + 1; i < n; ++i) widen(parent, entries[i]);
    pushToLevel(level + 1, parent);
}

// On an empty series the value becomes sample 0 and enters the pyramid; later x = 0 points stay
// outside it, which is why range merges them separately.
void ChannelSeries::addAtZero(std::uint16_t value) {
    if (samples_.empty()) {
        append(value);
    } else {
        extraAtZero_.push_back(value);
    }
}

void ChannelSeries::restart(std::uint16_t value, Rgb colour) {
    // clear() resets the restart colour, so the colour is set only after the point is added.
    clear();
    append(value);
    firstPointColour_ = colour;
}

std::uint16_t ChannelSeries::lastAt(std::size_t x) const {
    if (x == 0 && !extraAtZero_.empty()) return extraAtZero_.back();
    return samples_[x];
}

std::optional<ValueRange> ChannelSeries::range(std::size_t first, std::size_t last) const {
    last = std::min(last, samples_.size());
    if (first >= last) return std::nullopt;

    ValueRange r{samples_[first], samples_[first]};
    if (first == 0) {
        for (std::uint16_t v : extraAtZero_) widen(r, v);
    }

    // Walk up the pyramid: at each level read the partial blocks at both ends and hand the whole
    // blocks between them to the level above. A partial block never crosses a chunk, so each end
    // is one contiguous run.
    constexpr std::size_t base = std::size_t{1} << firstLevelShift;
    std::size_t lo = first;
    std::size_t hi = last;
    // upLo rounds lo up to the first whole block and upHi rounds hi down. Example: 5..100 gives
    // blocks 1..5 (samples 16..95), with samples 5..15 and 96..99 read directly.
    std::size_t upLo = (lo + base - 1) / base;
    std::size_t upHi = hi / base;
    // No whole block lies inside, or fewer than 16 samples exist: only raw samples are read.
    if (levels_.empty() || upLo >= upHi) {
        for (std::size_t i = lo; i < hi; ++i) widen(r, samples_[i]);
        return r;
    }
    auto scanSamples = [&](std::size_t from, std::size_t to) {
        if (from == to) return;
        const std::uint16_t* p = samples_.data(from);
        for (std::size_t i = 0; i < to - from; ++i) widen(r, p[i]);
    };
    scanSamples(lo, upLo * base);
    scanSamples(upHi * base, hi);
    lo = upLo;
    hi = upHi;

    constexpr std::size_t group = std::size_t{1} << levelShift;
    for (std::size_t level = 0;; ++level) {
        const Level& entries = levels_[level];
        auto scanEntries = [&](std::size_t from, std::size_t to) {
            if (from == to) return;
            const ValueRange* p = entries.data(from);
            for (std::size_t i = 0; i < to - from; ++i) widen(r, p[i]);
        };
        upLo = (lo + group - 1) / group;
        upHi = hi / group;
        // Climbs only when a level above exists and a whole group lies inside. The indices stay
        // below each level's count because hi is rounded down from a bound clipped to the series.
        if (level + 1 < levels_.size() && upLo < upHi) {
            scanEntries(lo, upLo * group);
            scanEntries(upHi * group, hi);
            lo = upLo;
            hi = upHi;
            continue;
        }
        for (std::size_t i = lo; i < hi; ++i) widen(r, entries[i]);
        return r;
    }
}

void ChannelSeries::prefetch(std::size_t x) const {
    if (x >= samples_.size()) return;
    __builtin_prefetch(samples_.data(x));
    // The same index shifts that range() uses, following x to its entry at each level until a
    // level has no entry that far.
    std::size_t index = x >> firstLevelShift;
    for (const Level& entries : levels_) {
        if (index >= entries.size()) return;
        __builtin_prefetch(entries.data(index));
        index >>= levelShift;
    }
}

std::size_t ChannelSeries::memoryBytes() const {
    std::size_t bytes = samples_.memoryBytes() + levels_.capacity() * sizeof(Level) +
                        extraAtZero_.capacity() * sizeof(std::uint16_t);
    for (const Level& level : levels_) bytes += level.memoryBytes();
    return bytes;
}

}  // namespace quor
