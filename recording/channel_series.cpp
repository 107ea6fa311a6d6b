/*
 * Stores one channel of 16-bit samples in fixed-size chunks. Only the newest residentChunks stay
 * in memory; older ones go to a spill file at offset chunk index times chunk bytes. Each full
 * block of blockSize samples yields a Block with its min, max, first and last value, and every
 * 2^levelShift entries of one level fold into one entry of the next, forming a min/max pyramid.
 * appendMany fills chunks and the open block. range and columnRanges read raw samples only at
 * ragged ends and pyramid entries in between, and spilled samples come through a small round-robin
 * cache guarded by cacheMutex_.
 */
#include "recording/channel_series.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "recording/spill_file.h"

namespace quor {

namespace {

// The masks assume chunkSamples and blockSize are powers of two, with blockSize dividing
// chunkSamples.
constexpr std::size_t chunkMask = ChannelSeries::chunkSamples - 1;
constexpr std::size_t blockMask = ChannelSeries::blockSize - 1;
constexpr std::size_t chunkBytes = ChannelSeries::chunkSamples * sizeof(std::uint16_t);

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

// Accumulates into r, so n of 0 leaves r unchanged. It works on local copies and stores the result
// once.
void widenBy(ValueRange& r, const std::uint16_t* p, std::size_t n) {
    std::uint16_t lo = r.min;
    std::uint16_t hi = r.max;
    for (std::size_t i = 0; i < n; ++i) {
        lo = std::min(lo, p[i]);
        hi = std::max(hi, p[i]);
    }
    r = {lo, hi};
}

// Min at its top and max at zero, so the first widen sets both ends.
constexpr ValueRange emptyRange{0xFFFF, 0};

}  // namespace

ChannelSeries::ChannelSeries() = default;
ChannelSeries::~ChannelSeries() = default;

void ChannelSeries::setStore(std::filesystem::path spillDirectory, std::size_t residentChunks) {
    spillDirectory_ = std::move(spillDirectory);
    // A count of 0 would make startChunk try to spill a chunk before any exists, so at least one
    // chunk stays resident.
    residentChunks_ = std::max<std::size_t>(residentChunks, 1);
}

void ChannelSeries::clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    spilledChunks_ = 0;
    size_ = 0;
    blocks_.clear();
    levels_.clear();
    levels_.shrink_to_fit();
    extraAtZero_.clear();
    extraAtZero_.shrink_to_fit();
    firstPointColour_.reset();
    spill_.reset();
    full_ = false;
    storeError_.clear();
    // Cache slots are reset under the same lock that at and widenBySamples take, so no stale chunk
    // index can match a later lookup.
    std::lock_guard lock(cacheMutex_);
    for (CachedChunk& c : cache_) c = CachedChunk{};
}

// Makes room for the chunk that the next sample opens, moving the oldest chunk in memory to the
// spill file when the resident ones are all in use.
bool ChannelSeries::startChunk() {
    // For example, with 4 resident chunks, 6 chunks and 2 spilled, chunk 2 is written at offset 2
    // times chunkBytes.
    if (chunks_.size() - spilledChunks_ >= residentChunks_) {
        if (!spill_) spill_ = std::make_unique<SpillFile>(spillDirectory_);
        if (!spill_->write(spilledChunks_ * chunkBytes, chunks_[spilledChunks_].get(),
                           chunkBytes)) {
            // full_ stays set until clear, so every later append stores nothing.
            full_ = true;
            storeError_ = spill_->error();
            return false;
        }
        chunks_[spilledChunks_].reset();
        ++spilledChunks_;
    }
    // The buffer starts uninitialised. Reads never pass size_, so only written samples are seen.
    chunks_.push_back(std::make_unique_for_overwrite<std::uint16_t[]>(chunkSamples));
    return true;
}

bool ChannelSeries::append(std::uint16_t value) {
    return appendMany(std::span<const std::uint16_t>(&value, 1)) == 1;
}

std::size_t ChannelSeries::appendMany(std::span<const std::uint16_t> values) {
    std::size_t done = 0;
    while (done < values.size() && !full_) {
        // Also true for the very first sample, at size 0.
        if ((size_ & chunkMask) == 0 && !startChunk()) break;
        // One step fills at most the rest of the open block, which never crosses a chunk.
        const std::size_t inBlock = size_ & blockMask;
        const std::size_t take = std::min(values.size() - done, blockSize - inBlock);
        const std::uint16_t* from = values.data() + done;
        std::memcpy(chunks_.back().get() + (size_ & chunkMask), from, take * sizeof(*from));
        // A new block seeds its range from its first value; otherwise the open block's range
        // carries on.
        ValueRange r = inBlock == 0 ? ValueRange{from[0], from[0]}
                                    : ValueRange{openBlock_.min, openBlock_.max};
        widenBy(r, from, take);
        openBlock_ = {r.min, r.max, inBlock == 0 ? from[0] : openBlock_.first, from[take - 1]};
        size_ += take;
        done += take;
        // Only complete blocks enter blocks_. Samples of the open block are read directly by
        // range.
        if ((size_ & blockMask) == 0) pushBlock(openBlock_);
    }
    return done;
}

void ChannelSeries::pushBlock(const Block& b) {
    blocks_.push_back(b);
    constexpr std::size_t group = std::size_t{1} << levelShift;
    const std::size_t n = blocks_.size();
    // When the block count reaches a multiple of the group size, the last group folds into one
    // level-0 entry. With a group of 16, block 32 turns blocks 16 to 31 into level-0 entry 1.
    if (n % group != 0) return;
    ValueRange parent{blocks_[n - group].min, blocks_[n - group].max};
    for (std::size_t i = n - group + 1; i < n; ++i) {
        widen(parent, ValueRange{blocks_[i].min, blocks_[i].max});
    }
    pushToLevel(0, parent);
}

void ChannelSeries::pushToLevel(std::size_t level, ValueRange r) {
    // A level is created the first time an entry reaches it.
    if (level == levels_.size()) levels_.emplace_back();
    Level& entries = levels_[level];
    entries.push_back(r);
    constexpr std::size_t group = std::size_t{1} << levelShift;
    const std::size_t n = entries.size();
    if (n % group != 0) return;
    ValueRange parent = entries[n - group];
    for (std::size_t i = n - group + 1; i < n; ++i) widen(parent, entries[i]);
    pushToLevel(level + 1, parent);
}

void ChannelSeries::addAtZero(std::uint16_t value) {
    if (size_ == 0) {
        // The first value becomes sample 0. Later ones are kept aside and only seen by range from
        // 0 and by lastAt(0).
        append(value);
    } else {
        extraAtZero_.push_back(value);
    }
}

void ChannelSeries::restart(std::uint16_t value, Rgb colour) {
    clear();
    append(value);
    // The colour is set after clear, because clear resets it.
    firstPointColour_ = colour;
}

const std::uint16_t* ChannelSeries::loadChunk(std::size_t chunk) const {
    for (CachedChunk& c : cache_) {
        if (c.chunk == chunk) return c.samples.get();
    }
    // The caller must hold cacheMutex_. A miss replaces slots round-robin, reusing each slot's
    // buffer.
    CachedChunk& slot = cache_[cacheNext_++ % std::size(cache_)];
    if (!slot.samples) slot.samples = std::make_unique_for_overwrite<std::uint16_t[]>(chunkSamples);
    if (!spill_ || !spill_->read(chunk * chunkBytes, slot.samples.get(), chunkBytes)) {
        // The file went bad under us: show zeros rather than stale or random values.
        std::fill_n(slot.samples.get(), chunkSamples, std::uint16_t{0});
    }
    slot.chunk = chunk;
    return slot.samples.get();
}

std::uint16_t ChannelSeries::at(std::size_t x) const {
    const std::size_t chunk = x / chunkSamples;
    // Chunks from spilledChunks_ on are still in memory. x must be below size_.
    if (chunk >= spilledChunks_) return chunks_[chunk][x & chunkMask];
    // Block edges are in the pyramid: a zoomed-out view reads only those.
    const Block& b = blocks_[x / blockSize];
    if ((x & blockMask) == 0) return b.first;
    if ((x & blockMask) == blockMask) return b.last;
    std::lock_guard lock(cacheMutex_);
    return loadChunk(chunk)[x & chunkMask];
}

std::uint16_t ChannelSeries::lastAt(std::size_t x) const {
    if (x == 0 && !extraAtZero_.empty()) return extraAtZero_.back();
    return at(x);
}

void ChannelSeries::widenBySamples(ValueRange& r, std::size_t from, std::size_t to) const {
    while (from < to) {
        const std::size_t chunk = from / chunkSamples;
        // Works chunk by chunk and locks only for spilled chunks, loading each one once.
        const std::size_t end = std::min(to, (chunk + 1) * chunkSamples);
        if (chunk >= spilledChunks_) {
            widenBy(r, chunks_[chunk].get() + (from & chunkMask), end - from);
        } else {
            std::lock_guard lock(cacheMutex_);
            widenBy(r, loadChunk(chunk) + (from & chunkMask), end - from);
        }
        from = end;
    }
}

std::optional<ValueRange> ChannelSeries::range(std::size_t first, std::size_t last) const {
    // last is exclusive and clamped to size_. An empty span gives nullopt.
    last = std::min(last, size_);
    if (first >= last) return std::nullopt;

    ValueRange r = emptyRange;
    if (first == 0) {
        for (std::uint16_t v : extraAtZero_) widen(r, v);
    }

    // Walk up the pyramid: at each level read the partial blocks at both ends and hand the whole
    // blocks between them to the level above.
    std::size_t upLo = (first + blockMask) / blockSize;
    // For example, with 64-sample blocks, first 100 and last 1000 give upLo 2 and upHi 15. Samples
    // 100 to 127 and 960 to 999 are read directly, and blocks 2 to 14 go up.
    std::size_t upHi = last / blockSize;
    if (upLo >= upHi) {
        widenBySamples(r, first, last);
        return r;
    }
    widenBySamples(r, first, upLo * blockSize);
    widenBySamples(r, upHi * blockSize, last);

    constexpr std::size_t group = std::size_t{1} << levelShift;
    std::size_t lo = upLo;
    std::size_t hi = upHi;
    auto scanBlocks = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            widen(r, ValueRange{blocks_[i].min, blocks_[i].max});
    };
    // The same split as above, between single blocks and level-0 groups.
    upLo = (lo + group - 1) / group;
    upHi = hi / group;
    if (levels_.empty() || upLo >= upHi) {
        scanBlocks(lo, hi);
        return r;
    }
    scanBlocks(lo, upLo * group);
    scanBlocks(upHi * group, hi);
    lo = upLo;
    hi = upHi;

    for (std::size_t level = 0;; ++level) {
        const Level& entries = levels_[level];
        auto scanEntries = [&](std::size_t from, std::size_t to) {
            if (from == to) return;
            const ValueRange* p = entries.data(from);
            for (std::size_t i = 0; i < to - from; ++i) widen(r, p[i]);
        };
        upLo = (lo + group - 1) / group;
        upHi = hi / group;
        // Climbs only while a higher level exists and the span still holds a whole group.
        if (level + 1 < levels_.size() && upLo < upHi) {
            // A partial group never crosses a chunk of the level, so each end is one run.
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

std::vector<std::optional<ValueRange>> ChannelSeries::columnRanges(std::size_t first,
                                                                   std::size_t last,
                                                                   std::size_t columns) const {
    std::vector<std::optional<ValueRange>> out(columns);
    last = std::min(last, size_);
    if (columns == 0 || first >= last) return out;
    // Columns split [first, last) evenly. Taking the max with a keeps each edge from moving
    // backwards, and empty columns stay nullopt.
    const double perColumn = double(last - first) / double(columns);
    // Edges snap to pyramid units once a column spans at least four blocks.
    const bool aligned = perColumn >= 4 * blockSize;
    const std::size_t unit = alignmentFor(perColumn);
    auto edge = [&](std::size_t c) {
        if (c == 0) return first;
        if (c == columns) return last;
        const double x = double(first) + perColumn * double(c);
        if (!aligned) return static_cast<std::size_t>(std::llround(x));
        return static_cast<std::size_t>(std::llround(x / double(unit))) * unit;
    };
    std::size_t a = first;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::size_t b = std::max(a, edge(c + 1));
        out[c] = range(a, b);
        a = b;
    }
    return out;
}

std::size_t ChannelSeries::alignmentFor(double samplesPerColumn) {
    std::size_t unit = blockSize;
    constexpr std::size_t group = std::size_t{1} << levelShift;
    while (double(unit * group) * 4 <= samplesPerColumn) unit *= group;
    return unit;
}

void ChannelSeries::prefetch(std::size_t x) const {
    if (x >= size_) return;
    // The hints follow the sample, its block and each level entry above it, stopping at the first
    // level too short to hold it.
    if (x / chunkSamples >= spilledChunks_)
        __builtin_prefetch(&chunks_[x / chunkSamples][x & chunkMask]);
    std::size_t index = x / blockSize;
    if (index >= blocks_.size()) return;
    __builtin_prefetch(blocks_.data(index));
    index >>= levelShift;
    for (const Level& entries : levels_) {
        if (index >= entries.size()) return;
        __builtin_prefetch(entries.data(index));
        index >>= levelShift;
    }
}

std::size_t ChannelSeries::memoryBytes() const {
    // Counts resident chunks, the block and level stores, the extra values at zero, and the cache
    // buffers allocated so far.
    std::size_t bytes = (chunks_.size() - spilledChunks_) * chunkBytes +
                        chunks_.capacity() * sizeof(chunks_[0]) + blocks_.memoryBytes() +
                        levels_.capacity() * sizeof(Level) +
                        extraAtZero_.capacity() * sizeof(std::uint16_t);
    for (const Level& level : levels_) bytes += level.memoryBytes();
    std::lock_guard lock(cacheMutex_);
    for (const CachedChunk& c : cache_) bytes += c.samples ? chunkBytes : 0;
    return bytes;
}

std::uint64_t ChannelSeries::spilledBytes() const {
    // Spilled chunks fill the file from offset 0, so this is the file's length in use.
    return std::uint64_t{spilledChunks_} * chunkBytes;
}

}  // namespace quor
