#pragma once
// One waveform channel: the points of a line series whose x values are implicit. A point is
// either the next sample (x = largest x + 1) or an extra point at x = 0 (the start point added
// when a channel is ticked again, or the import's first point), so storing only the values is
// enough. Values are 16-bit: report values, the start value 1300 and imported values below
// 0xF000 all fit.
//
// Points are ordered by x, and points of equal x in the order they were added, as a sorted line
// series keeps them: sample 0, then the extra x = 0 points, then samples 1, 2, ...
//
// Beside the samples the series keeps a min/max pyramid (blocks of 16, 128, 1024, ... samples),
// so the range of any x interval costs a few dozen reads whatever the recording's length. That is
// what lets a full view of an hour be drawn per pixel column instead of per point.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/core/chunked_array.h"

namespace quor {

struct ValueRange {
    std::uint16_t min = 0;
    std::uint16_t max = 0;
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

class ChannelSeries {
  public:
    using Rgb = std::uint32_t;  // 0xRRGGBB

    // Removes every point and releases the storage; the series then has no restart colour.
    void clear();

    // The next point, x = largest x + 1 (x = 0 on an empty series), in the channel colour.
    void append(std::uint16_t value);

    // A point at x = 0 in the channel colour. On an empty series this is sample 0; otherwise it
    // joins the points at x = 0 and x values of later samples do not change.
    void addAtZero(std::uint16_t value);

    // Clears the series and adds (0, value) in its own colour (the restart point).
    void restart(std::uint16_t value, Rgb colour);

    // Number of x positions: the largest x plus 1, 0 when empty.
    std::size_t size() const { return samples_.size(); }
    bool empty() const { return samples_.empty(); }

    // All points, the extra x = 0 points included.
    std::size_t pointCount() const { return samples_.size() + extraAtZero_.size(); }

    // The sample at x (the first point added at that x). x < size().
    std::uint16_t at(std::size_t x) const { return samples_[x]; }

    // The extra points at x = 0, in the order they were added.
    const std::vector<std::uint16_t>& extraAtZero() const { return extraAtZero_; }

    // The last point whose x is `x` in point order: at(x), or the newest extra point when x = 0.
    std::uint16_t lastAt(std::size_t x) const;

    // Smallest and largest value of the points with first <= x < last (clipped to the series);
    // nothing when no point lies in the interval.
    std::optional<ValueRange> range(std::size_t first, std::size_t last) const;
    std::optional<ValueRange> range() const { return range(0, size()); }

    // Asks the processor to start loading what range() reads near x, so that a caller walking
    // many intervals can overlap the memory waits. No effect on results.
    void prefetch(std::size_t x) const;

    // Colour of the first point when it was added by restart(); the channel colour otherwise.
    std::optional<Rgb> firstPointColour() const { return firstPointColour_; }

    // Heap bytes held by this series.
    std::size_t memoryBytes() const;

  private:
    // Pyramid level L holds one range per block of 16 * 8^L samples, complete blocks only.
    static constexpr unsigned firstLevelShift = 4;
    static constexpr unsigned levelShift = 3;
    using Samples = detail::ChunkedArray<std::uint16_t, 15>;
    using Level = detail::ChunkedArray<ValueRange, 10>;

    void pushToLevel(std::size_t level, ValueRange r);

    Samples samples_;
    std::vector<Level> levels_;
    ValueRange openBlock_{};  // range of the samples since the last complete 16-sample block
    std::vector<std::uint16_t> extraAtZero_;
    std::optional<Rgb> firstPointColour_;
};

}  // namespace quor
