// The series' range queries go through the min/max pyramid; a brute-force scan of the same points
// is the reference.
#include "recording/channel_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace quor {
namespace {

// Brute-force reference for range queries. Extra values count as further points in column 0, so
// they widen the range only for intervals that start at sample 0.
struct Model {
    std::vector<std::uint16_t> samples;
    std::vector<std::uint16_t> extra;

    // Clamps the end to the sample count before the emptiness check. With five samples, range(3,
    // 10) scans [3, 5), while range(6, 10) becomes [6, 5) and gives no value.
    std::optional<ValueRange> range(std::size_t first, std::size_t last) const {
        last = std::min(last, samples.size());
        if (first >= last) return std::nullopt;
        auto [lo, hi] = std::minmax_element(samples.begin() + static_cast<std::ptrdiff_t>(first),
                                            samples.begin() + static_cast<std::ptrdiff_t>(last));
        ValueRange r{*lo, *hi};
        if (first == 0) {
            for (std::uint16_t v : extra) {
                r.min = std::min(r.min, v);
                r.max = std::max(r.max, v);
            }
        }
        return r;
    }
};

enum class Shape { Noise, Ramp, Spikes };

// Noise keeps the low 16 bits of the generator's output. Ramp climbs by one per index and wraps at
// 60000. Spikes stays at 1300 except for rare peaks.
std::uint16_t sample(Shape shape, std::size_t i, std::mt19937& rng) {
    switch (shape) {
        case Shape::Noise:
            return static_cast<std::uint16_t>(rng());
        case Shape::Ramp:  // extremes sit at the ends of every interval
            return static_cast<std::uint16_t>(i % 60000);
        case Shape::Spikes:  // flat with rare single-sample peaks both ways
            // The generator is drawn twice here, once for whether a peak occurs and once for its
            // direction, so Spikes uses more random numbers than Noise for the same size.
            if (rng() % 997 == 0) return rng() % 2 ? 0xEFFF : 0;
            return 1300;
    }
    return 0;
}

// Compares the whole-series range first, then every fixed and random interval against the model.
void expectSameRanges(const ChannelSeries& series, const Model& model, std::mt19937& rng) {
    const std::size_t n = model.samples.size();
    ASSERT_EQ(series.size(), n);
    EXPECT_EQ(series.range(), model.range(0, n));
    std::vector<std::pair<std::size_t, std::size_t>> queries;
    // Intervals on and around block edges of every pyramid level, then random ones.
    for (std::size_t edge : {1u, 15u, 16u, 17u, 127u, 128u, 129u, 1024u, 8192u, 65536u}) {
        // Ends past n are intended: the model clamps them, so the series must clamp them the same
        // way. With ten edges, five starts and two ends each, there are 100 fixed queries.
        for (std::size_t start : {std::size_t{0}, std::size_t{1}, edge - 1, edge, edge + 1}) {
            queries.emplace_back(start, start + edge);
            queries.emplace_back(start, n);
        }
    }
    // Picking up to n + 2 puts some ends beyond the last sample. Equal picks give empty intervals,
    // which must yield no value.
    std::uniform_int_distribution<std::size_t> pick(0, n + 2);
    for (int i = 0; i < 3000; ++i) {
        std::size_t a = pick(rng);
        std::size_t b = pick(rng);
        if (a > b) std::swap(a, b);
        queries.emplace_back(a, b);
    }
    // ASSERT stops at the first mismatch so one bad interval does not flood the log, and the
    // message names that interval.
    for (auto [a, b] : queries) {
        ASSERT_EQ(series.range(a, b), model.range(a, b)) << "interval [" << a << ", " << b << ")";
    }
}

struct RangeCase {
    const char* name;
    std::size_t size;
    Shape shape;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChannelSeriesRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ChannelSeriesRange, MatchesBruteForce) {
    const RangeCase& c = GetParam();
    // The seed depends only on size and shape, so each case replays the same data. For example,
    // "block_minus_one" seeds 15 * 31 + 0 = 465.
    std::mt19937 rng(static_cast<unsigned>(c.size) * 31 + static_cast<unsigned>(c.shape));
    ChannelSeries series;
    Model model;
    for (std::size_t i = 0; i < c.size; ++i) {
        const std::uint16_t v = sample(c.shape, i, rng);
        series.append(v);
        model.samples.push_back(v);
    }
    expectSameRanges(series, model, rng);
    // The stride gives about fifty spot checks per case. Size 1 checks index 0 only, and 1 << 20
    // steps by 20972.
    for (std::size_t i = 0; i < c.size; i += 1 + c.size / 50)
        ASSERT_EQ(series.at(i), model.samples[i]);
}

// The lambda turns each case's name into the test name, which is also what PrintTo shows.
INSTANTIATE_TEST_SUITE_P(Sizes, ChannelSeriesRange,
                         ::testing::Values(RangeCase{"one", 1, Shape::Noise},
                                           RangeCase{"block_minus_one", 15, Shape::Noise},
                                           RangeCase{"one_block", 16, Shape::Ramp},
                                           RangeCase{"level2_edge", 129, Shape::Noise},
                                           RangeCase{"level3_edge", 1025, Shape::Ramp},
                                           RangeCase{"several_levels", 70001, Shape::Noise},
                                           RangeCase{"spikes", 300007, Shape::Spikes},
                                           RangeCase{"deep_ramp", 1 << 20, Shape::Ramp}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelSeries, EmptySeriesHasNoRange) {
    ChannelSeries series;
    EXPECT_EQ(series.size(), 0u);
    EXPECT_FALSE(series.range().has_value());
    // After one append the size is 1, so an interval starting at 1 lies wholly past the end.
    series.append(5);
    EXPECT_FALSE(series.range(1, 10).has_value());
    EXPECT_FALSE(series.range(3, 2).has_value());
}

TEST(ChannelSeries, ClearForgetsPointsAndPyramid) {
    std::mt19937 rng(7);
    ChannelSeries series;
    for (int i = 0; i < 5000; ++i) series.append(60000);
    // restart leaves a coloured first point behind, so the clear below must also drop that colour.
    series.restart(10, 0x0000FF);
    series.clear();
    EXPECT_TRUE(series.empty());
    EXPECT_EQ(series.pointCount(), 0u);
    EXPECT_FALSE(series.firstPointColour().has_value());

    // Stale blocks of the old recording must not leak into the new one's ranges.
    Model model;
    // The new values lie in 100..149, far below the 60000 written before the clear. Any surviving
    // block from the old recording would raise the maximum and fail the comparison.
    for (int i = 0; i < 4099; ++i) {
        const std::uint16_t v = static_cast<std::uint16_t>(100 + rng() % 50);
        series.append(v);
        model.samples.push_back(v);
    }
    expectSameRanges(series, model, rng);
}

TEST(ChannelSeries, RestartKeepsOwnColourForFirstPointOnly) {
    ChannelSeries series;
    for (int i = 0; i < 40; ++i) series.append(500);
    // restart discards the 40 earlier points and leaves a single point, 10, with its own colour.
    series.restart(10, 0x008080);
    EXPECT_EQ(series.size(), 1u);
    EXPECT_EQ(series.at(0), 10);
    EXPECT_EQ(series.firstPointColour(), 0x008080u);
    series.append(20);
    EXPECT_EQ(series.size(), 2u);
    // The restarted point takes part in ranges like any sample: 10 and 20 give {10, 20}.
    EXPECT_EQ(series.range(), (ValueRange{10, 20}));
}

TEST(ChannelSeries, PointsAtZeroJoinTheFirstColumn) {
    ChannelSeries series;
    series.addAtZero(1300);  // empty: becomes sample 0
    EXPECT_EQ(series.size(), 1u);
    EXPECT_TRUE(series.extraAtZero().empty());
    EXPECT_FALSE(series.firstPointColour().has_value());
    for (std::uint16_t v = 1; v <= 100; ++v) series.append(static_cast<std::uint16_t>(1000 + v));

    // Once the series has samples, points added at zero no longer become samples. size counts
    // columns, 1 + 100 + 1 = 102, while pointCount adds the two extra points to give 104.
    series.addAtZero(5);  // ticked again: one more point at x = 0
    series.addAtZero(4000);
    series.append(999);  // and the next sample goes after the largest x
    EXPECT_EQ(series.size(), 102u);
    EXPECT_EQ(series.pointCount(), 104u);
    EXPECT_EQ(series.at(101), 999);
    // lastAt gives the newest point of a column: 4000 for column 0, and 1001, the only point, for
    // column 1.
    EXPECT_EQ(series.lastAt(0), 4000);
    EXPECT_EQ(series.lastAt(1), 1001);

    // Column 0 holds 1300, 5 and 4000, giving {5, 4000}. Starting at 1 excludes them, leaving
    // 1001..1100 and 999.
    EXPECT_EQ(series.range(0, 1), (ValueRange{5, 4000}));
    EXPECT_EQ(series.range(0, 102), (ValueRange{5, 4000}));
    EXPECT_EQ(series.range(1, 102), (ValueRange{999, 1100}));
}

}  // namespace
}  // namespace quor
