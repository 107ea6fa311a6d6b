// The recording store on disk: a channel series that keeps only its newest chunks and its pyramid
// in memory, and what happens when the disk under it fills up (an injected write fault).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "recording/channel_series.h"
#include "recording/journal_file.h"
#include "recording/spill_file.h"
#include "recording/waveform_log.h"
#include "tests/support/temp_dir.h"

namespace quor {
namespace {

constexpr std::size_t chunk = ChannelSeries::chunkSamples;
constexpr std::size_t chunkBytes = chunk * sizeof(std::uint16_t);

// Lifts the injected fault whatever the test's outcome.
struct WriteFault {
    explicit WriteFault(std::uint64_t bytesBeforeFault) {
        SpillFile::failWritesAfterForTesting(bytesBeforeFault);
        journal::JournalFile::failWritesAfterForTesting(bytesBeforeFault);
    }
    ~WriteFault() {
        SpillFile::failWritesAfterForTesting(std::nullopt);
        journal::JournalFile::failWritesAfterForTesting(std::nullopt);
    }
};

std::vector<std::uint16_t> noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint16_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A slow walk with rare spikes, so that blocks differ and extremes sit anywhere.
        v[i] = static_cast<std::uint16_t>(1000 + (i / 37) % 500 + rng() % 64);
        if (rng() % 5000 == 0) v[i] = static_cast<std::uint16_t>(rng() % 2 ? 0 : 0xEFFF);
    }
    return v;
}

std::optional<ValueRange> bruteRange(const std::vector<std::uint16_t>& v, std::size_t a,
                                     std::size_t b) {
    b = std::min(b, v.size());
    if (a >= b) return std::nullopt;
    auto [lo, hi] = std::minmax_element(v.begin() + static_cast<std::ptrdiff_t>(a),
                                        v.begin() + static_cast<std::ptrdiff_t>(b));
    return ValueRange{*lo, *hi};
}

TEST(RecordingStore, OldChunksMoveToDiskAndReadBackExactly) {
    TempDir dir;
    ChannelSeries series;
    series.setStore(dir.path(), 2);
    const std::vector<std::uint16_t> model = noise(6 * chunk + 1234, 1);
    // Bulk and single appends mixed, steps that straddle blocks and chunks.
    std::size_t i = 0;
    for (std::size_t step = 1; i < model.size(); step = step * 3 % 70001 + 1) {
        const std::size_t n = std::min(step, model.size() - i);
        if (n == 1) {
            ASSERT_TRUE(series.append(model[i]));
        } else {
            ASSERT_EQ(series.appendMany({model.data() + i, n}), n);
        }
        i += n;
    }
    ASSERT_EQ(series.size(), model.size());
    EXPECT_EQ(series.spilledBytes(), 5 * chunkBytes);  // all but the two newest chunks
    EXPECT_LT(series.memoryBytes(), 3 * chunkBytes + model.size() / 4);
    EXPECT_EQ(lastingEntries(dir.path()), 0u);  // the file has no name
    EXPECT_FALSE(series.full());

    for (std::size_t x = 0; x < model.size(); x += 61) ASSERT_EQ(series.at(x), model[x]) << x;
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::size_t> pick(0, model.size());
    for (int q = 0; q < 2000; ++q) {
        std::size_t a = pick(rng);
        std::size_t b = q % 2 ? a + rng() % 300 : pick(rng);  // short reads inside disk chunks too
        if (a > b) std::swap(a, b);
        ASSERT_EQ(series.range(a, b), bruteRange(model, a, b)) << a << ".." << b;
    }
}

TEST(RecordingStore, ColumnRangesAreExactWhenNarrowAndBlockAlignedWhenWide) {
    TempDir dir;
    ChannelSeries series;
    series.setStore(dir.path(), 1);
    const std::vector<std::uint16_t> model = noise(4 * chunk, 2);
    series.appendMany(model);

    struct Case {
        std::size_t first, last, columns;
    };
    for (const Case& c :
         {Case{100, 1100, 900}, Case{5, 70000, 900}, Case{0, model.size(), 900},
          Case{777, model.size() - 3, 97}, Case{0, model.size(), 16}, Case{10, 10, 5}}) {
        const auto got = series.columnRanges(c.first, c.last, c.columns);
        ASSERT_EQ(got.size(), c.columns);
        const double per = double(c.last - c.first) / double(c.columns);
        std::size_t a = c.first;
        for (std::size_t col = 0; col < c.columns; ++col) {
            // Every part starts where the previous ended; wide parts on block edges.
            std::size_t b = c.last;
            if (col + 1 < c.columns) {
                const double x = double(c.first) + per * double(col + 1);
                const std::size_t unit = ChannelSeries::alignmentFor(per);
                b = per >= 4 * ChannelSeries::blockSize
                        ? std::size_t(std::llround(x / double(unit))) * unit
                        : std::size_t(std::llround(x));
                b = std::max(a, b);
            }
            ASSERT_EQ(got[col], bruteRange(model, a, b)) << col;
            a = b;
        }
    }
}

TEST(RecordingStore, AlignmentIsTheCoarsestPyramidUnitOfAQuarterColumn) {
    EXPECT_EQ(ChannelSeries::alignmentFor(10), 64u);
    EXPECT_EQ(ChannelSeries::alignmentFor(2047), 64u);
    EXPECT_EQ(ChannelSeries::alignmentFor(2048), 512u);
    EXPECT_EQ(ChannelSeries::alignmentFor(1.5e6), 262144u);
}

TEST(RecordingStore, FullDiskStopsGrowthAndKeepsWhatIsHeld) {
    TempDir dir;
    ChannelSeries series;
    series.setStore(dir.path(), 2);
    const std::vector<std::uint16_t> model = noise(8 * chunk, 4);
    std::size_t kept = 0;
    {
        WriteFault fault(chunkBytes + 100);  // one chunk fits, the second is cut short
        kept = series.appendMany(model);
        EXPECT_TRUE(series.full());
        EXPECT_NE(series.storeError().find("No space"), std::string::npos) << series.storeError();
        // The first chunk moved to disk, the second could not: it stays with the third.
        EXPECT_EQ(kept, 3 * chunk);
        EXPECT_EQ(series.spilledBytes(), chunkBytes);
        EXPECT_FALSE(series.append(1));
        EXPECT_EQ(series.appendMany(model), 0u);
    }
    ASSERT_EQ(series.size(), kept);
    const std::vector<std::uint16_t> held(model.begin(), model.begin() + kept);
    for (std::size_t x = 0; x < kept; x += 101) ASSERT_EQ(series.at(x), held[x]);
    EXPECT_EQ(series.range(), bruteRange(held, 0, kept));
    EXPECT_EQ(series.range(10, kept - 10), bruteRange(held, 10, kept - 10));

    // Cleared, the series starts over with a fresh file.
    series.clear();
    EXPECT_FALSE(series.full());
    EXPECT_EQ(series.storeError(), "");
    EXPECT_EQ(series.appendMany(model), model.size());
    EXPECT_EQ(series.range(chunk / 2, 7 * chunk), bruteRange(model, chunk / 2, 7 * chunk));
}

TEST(RecordingStore, UnwritableSpillFolderStopsGrowthAtTheResidentChunks) {
    TempDir dir;
    ChannelSeries series;
    series.setStore(dir.path() / "missing", 1);
    EXPECT_EQ(series.appendMany(noise(3 * chunk, 5)), chunk);
    EXPECT_TRUE(series.full());
    EXPECT_NE(series.storeError().find("missing"), std::string::npos) << series.storeError();
}

std::vector<std::uint8_t> report(unsigned seed) {
    std::vector<std::uint8_t> bytes(65);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 131 + i * 7);
    return bytes;
}

// The count the waveform window tells the user once the spill failed: exactly that many more
// reports are kept, the one after them is dropped.
TEST(RecordingStore, AfterTheSpillFailedTheLogKnowsHowManyReportsMemoryStillTakes) {
    TempDir dir;
    WaveformLog log(dir.path());
    const std::vector<std::uint8_t> r = report(1);
    log.appendReport(r);
    EXPECT_EQ(log.reportsLeftInMemory(), 0u);  // spilling works
    WriteFault fault(0);
    while (log.spillError().empty()) ASSERT_TRUE(log.appendReport(r));
    const std::uint64_t left = log.reportsLeftInMemory();
    ASSERT_GT(left, 0u);
    for (std::uint64_t i = 0; i < left; ++i) ASSERT_TRUE(log.appendReport(r)) << i;
    EXPECT_EQ(log.reportsLeftInMemory(), 0u);
    EXPECT_EQ(log.droppedReports(), 0u);
    EXPECT_FALSE(log.appendReport(r));
    EXPECT_EQ(log.droppedReports(), 1u);
}

TEST(RecordingStore, FullDiskLogHoldsABoundedTailAndSavesEverythingHeld) {
    TempDir dir;
    WaveformLog log(dir.path());
    std::uint64_t appended = 0;
    {
        WriteFault fault(2'000);
        // Far more than the memory bound after the failure.
        const std::uint64_t offered = WaveformLog::heldAfterSpillFailure / 65 + 50'000;
        for (std::uint64_t i = 0; i < offered; ++i)
            appended += log.appendReport(report(unsigned(i)));
        EXPECT_NE(log.spillError(), "");
        EXPECT_TRUE(log.full());
        EXPECT_EQ(log.droppedReports(), offered - appended);
        EXPECT_LE(log.memoryBytes(), WaveformLog::heldAfterSpillFailure + 1'000'000);
    }
    log.appendText("text lines still join");
    ASSERT_EQ(log.lineCount(), appended + 1);

    // The save writes every line held, from disk and memory, once the disk has room again.
    const auto target = dir.path() / "w.txt";
    ASSERT_EQ(log.save(target), "");
    EXPECT_EQ(std::filesystem::file_size(target), appended * 132 + 23);
    for (std::uint64_t i = 0; i < appended; i += appended / 7) {
        std::string want;
        for (std::uint8_t b : report(unsigned(i))) {
            static const char* digits = "0123456789ABCDEF";
            want += digits[b >> 4];
            want += digits[b & 15];
        }
        ASSERT_EQ(log.line(i), want) << i;
    }
}

}  // namespace
}  // namespace quor
