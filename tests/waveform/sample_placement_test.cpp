// A line's placement in the recording: runs of points one report apart, with gaps where the line
// was not fed. The reference is the list of positions of every point.
#include "waveform/core/sample_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quor {
namespace {

// Start point at 10, points 1..3 at 11..13, a pause, points 4..5 at 20..21, then 6 at 30.
SamplePlacement withGaps() {
    SamplePlacement p;
    p.reset(10);
    for (std::size_t x = 1; x <= 3; ++x) p.place(x, 10 + static_cast<std::int64_t>(x));
    p.place(4, 20);
    p.place(5, 21);
    p.place(6, 30);
    return p;
}

const std::vector<std::int64_t> positions{10, 11, 12, 13, 20, 21, 30};

TEST(SamplePlacement, ConsecutivePointsShareOneRunAndGapsStartNewOnes) {
    const SamplePlacement p = withGaps();
    EXPECT_EQ(p.runCount(), 3u);
    for (std::size_t x = 0; x < positions.size(); ++x) EXPECT_EQ(p.positionOf(x), positions[x]);
    EXPECT_EQ(p.positionOf(7), 31) << "past the end it goes on one report per point";
}

TEST(SamplePlacement, SearchesAgreeWithAScanOfEveryPoint) {
    const SamplePlacement p = withGaps();
    const std::size_t size = positions.size();
    for (double at = 5; at <= 35; at += 0.5) {
        std::size_t atOrAfter = size;
        std::size_t after = size;
        for (std::size_t x = size; x-- > 0;) {
            if (static_cast<double>(positions[x]) >= at) atOrAfter = x;
            if (static_cast<double>(positions[x]) > at) after = x;
        }
        EXPECT_EQ(p.firstAtOrAfter(at, size), atOrAfter) << at;
        EXPECT_EQ(p.firstAfter(at, size), after) << at;
    }
}

TEST(SamplePlacement, PositionsFallOnPointsOrOnTheNextPointAfterAGap) {
    const SamplePlacement p = withGaps();
    struct Case {
        double position;
        double x;
    };
    const Case cases[] = {{8, -2}, {10, 0}, {12.5, 2.5}, {13, 3}, {16, 4},
                          {20, 4}, {21, 5}, {25, 6},     {30, 6}, {32, 8}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(p.xAt(c.position), c.x) << c.position;
}

TEST(SamplePlacement, WithoutRunsPointsStandAtTheirOwnNumber) {
    SamplePlacement p;
    EXPECT_EQ(p.positionOf(7), 7);
    EXPECT_EQ(p.firstAtOrAfter(2.5, 10), 3u);
    EXPECT_EQ(p.firstAfter(3, 10), 4u);
    EXPECT_EQ(p.firstAfter(-1, 10), 0u);
    EXPECT_EQ(p.firstAtOrAfter(std::nan(""), 10), 10u);
    EXPECT_DOUBLE_EQ(p.xAt(4.5), 4.5);
    // A reset forgets the old runs.
    SamplePlacement q = withGaps();
    q.reset(100);
    EXPECT_EQ(q.runCount(), 1u);
    EXPECT_EQ(q.positionOf(2), 102);
}

}  // namespace
}  // namespace quor
