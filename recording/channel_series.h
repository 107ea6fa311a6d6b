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
// A day at the kit's full rate is 86.4 million samples per channel, more than memory should
// hold. Samples are kept in chunks of 32 768; only the newest few chunks stay in memory, older
// ones move to an anonymous temporary file (removed by the system when the series goes, or the
// program ends). What stays in memory for the whole recording is a min/max pyramid: per block of
// 64 samples its smallest, largest, first and last value (8 bytes, 1/8 byte per sample), and
// above that one range per 8 entries of the level below. The range of any x interval costs a few
// dozen reads; an interval whose ends lie on block edges (see blockSize) needs no sample at all,
// which is what lets a full view of a day be drawn per pixel column without touching the disk.
//
// When the temporary file cannot be written (a full disk) the series stops growing: append()
// returns false, storeError() says why, and everything held stays readable.
//
// One thread appends; reads may run on other threads while nothing is appended.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recording/chunked_array.h"

namespace quor {

class SpillFile;

struct ValueRange {
    std::uint16_t min = 0;
    std::uint16_t max = 0;
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

class ChannelSeries {
  public:
    using Rgb = std::uint32_t;  // 0xRRGGBB

    // Samples per block of the pyramid's first level. Reads of an interval whose ends are
    // multiples of this (or the series' end) come from memory alone.
    static constexpr std::size_t blockSize = 64;
    static constexpr std::size_t chunkSamples = std::size_t{1} << 15;
    static constexpr std::size_t defaultResidentChunks = 8;

    // The largest unit of the pyramid (blockSize times a power of 8) of at most a quarter of
    // `samplesPerColumn`, blockSize at least: interval edges on multiples of it read the fewest
    // pyramid entries while moving a column's edge by at most an eighth of a column.
    static std::size_t alignmentFor(double samplesPerColumn);

    ChannelSeries();
    ~ChannelSeries();
    ChannelSeries(const ChannelSeries&) = delete;
    ChannelSeries& operator=(const ChannelSeries&) = delete;

    // Where older chunks go (the system's temporary directory when empty) and how many of the
    // newest chunks stay in memory (at least 1). Takes effect for chunks moved from now on.
    void setStore(std::filesystem::path spillDirectory,
                  std::size_t residentChunks = defaultResidentChunks);

    // Removes every point and releases the storage, the temporary file included; the series then
    // has no restart colour and can grow again after a full disk.
    void clear();

    // The next point, x = largest x + 1 (x = 0 on an empty series), in the channel colour.
    // False when the store is full and the point was not kept.
    bool append(std::uint16_t value);
    // Many next points at once (imports, benchmarks); returns how many were kept.
    std::size_t appendMany(std::span<const std::uint16_t> values);

    // A point at x = 0 in the channel colour. On an empty series this is sample 0; otherwise it
    // joins the points at x = 0 and x values of later samples do not change.
    void addAtZero(std::uint16_t value);

    // Clears the series and adds (0, value) in its own colour (the restart point).
    void restart(std::uint16_t value, Rgb colour);

    // Number of x positions: the largest x plus 1, 0 when empty.
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // All points, the extra x = 0 points included.
    std::size_t pointCount() const { return size_ + extraAtZero_.size(); }

    // The sample at x (the first point added at that x). x < size(). Samples at a block's first
    // or last position, and recent samples, come from memory; others may be read from the disk.
    std::uint16_t at(std::size_t x) const;

    // The extra points at x = 0, in the order they were added.
    const std::vector<std::uint16_t>& extraAtZero() const { return extraAtZero_; }

    // The last point whose x is `x` in point order: at(x), or the newest extra point when x = 0.
    std::uint16_t lastAt(std::size_t x) const;

    // Smallest and largest value of the points with first <= x < last (clipped to the series);
    // nothing when no point lies in the interval.
    std::optional<ValueRange> range(std::size_t first, std::size_t last) const;
    std::optional<ValueRange> range() const { return range(0, size()); }

    // [first, last) cut into `columns` equal parts, the range of each (nothing for a part with no
    // point). Parts of 4 blocks or more have their edges moved to the nearest multiple of
    // alignmentFor(part length), so a view of any length reads only the pyramid; narrower parts
    // are exact.
    std::vector<std::optional<ValueRange>> columnRanges(std::size_t first, std::size_t last,
                                                        std::size_t columns) const;

    // Asks the processor to start loading what range() reads near x, so that a caller walking
    // many intervals can overlap the memory waits. No effect on results.
    void prefetch(std::size_t x) const;

    // Colour of the first point when it was added by restart(); the channel colour otherwise.
    std::optional<Rgb> firstPointColour() const { return firstPointColour_; }

    // Heap bytes held by this series.
    std::size_t memoryBytes() const;
    // Bytes of samples moved to the temporary file.
    std::uint64_t spilledBytes() const;

    // True once a chunk could not be moved to the temporary file; the series then keeps what it
    // has and takes no more points until cleared. storeError() says why ("" otherwise).
    bool full() const { return full_; }
    const std::string& storeError() const { return storeError_; }

  private:
    struct Block {
        std::uint16_t min;
        std::uint16_t max;
        std::uint16_t first;
        std::uint16_t last;
    };
    // Levels above the blocks hold one range per 8 entries of the level below.
    static constexpr unsigned levelShift = 3;
    using Level = detail::ChunkedArray<ValueRange, 10>;

    bool startChunk();
    void pushBlock(const Block& b);
    void pushToLevel(std::size_t level, ValueRange r);
    // Widens r by the samples [from, to), reading spilled chunks from the disk.
    void widenBySamples(ValueRange& r, std::size_t from, std::size_t to) const;
    // A spilled chunk's samples, loaded into the read cache. Caller holds cacheMutex_.
    const std::uint16_t* loadChunk(std::size_t chunk) const;

    std::vector<std::unique_ptr<std::uint16_t[]>> chunks_;  // null: moved to the spill file
    std::size_t spilledChunks_ = 0;  // chunks [0, spilledChunks_) are in the spill file
    std::size_t size_ = 0;
    detail::ChunkedArray<Block, 12> blocks_;
    std::vector<Level> levels_;
    Block openBlock_{};  // the samples since the last complete block
    std::vector<std::uint16_t> extraAtZero_;
    std::optional<Rgb> firstPointColour_;

    std::filesystem::path spillDirectory_;
    std::size_t residentChunks_ = defaultResidentChunks;
    std::unique_ptr<SpillFile> spill_;
    bool full_ = false;
    std::string storeError_;

    struct CachedChunk {
        std::size_t chunk = SIZE_MAX;
        std::unique_ptr<std::uint16_t[]> samples;
    };
    mutable std::mutex cacheMutex_;
    mutable CachedChunk cache_[2];
    mutable unsigned cacheNext_ = 0;
};

}  // namespace quor
