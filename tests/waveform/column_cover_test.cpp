// The cover must report exactly the rows no earlier cover call reached: checked against a plain
// bitmap of covered rows over random runs, and on the awkward cases by hand.
#include "waveform/core/column_cover.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quor {
namespace {

using Rows = ColumnCover::Rows;

// Rows are half-open, top included and bottom excluded: in "one row below", covering {0, 4} leaves
// row 4 uncovered, and asking {4, 5} returns {4, 5}.
TEST(ColumnCover, AwkwardRuns) {
    struct Case {
        const char* name;
        std::vector<Rows> covered;
        Rows asked;
        std::vector<Rows> want;
    };
    const Case cases[] = {
        {"nothing covered", {}, {3, 9}, {{3, 9}}},
        {"empty ask", {{0, 50}}, {7, 7}, {}},
        {"all covered", {{0, 50}}, {3, 9}, {}},
        {"covered exactly", {{3, 9}}, {3, 9}, {}},
        {"touching runs merge", {{3, 5}, {5, 9}}, {2, 10}, {{2, 3}, {9, 10}}},
        {"hole in the middle", {{0, 4}, {6, 10}}, {2, 8}, {{4, 6}}},
        {"one row below", {{0, 4}}, {4, 5}, {{4, 5}}},
        {"bridging cover", {{0, 2}, {4, 6}, {8, 10}, {1, 9}}, {0, 12}, {{10, 12}}},
        {"cover inside a run", {{0, 10}, {3, 4}}, {0, 11}, {{10, 11}}},
        {"negative rows", {{-5, -1}}, {-8, 2}, {{-8, -5}, {-1, 2}}},
    };
    for (const Case& c : cases) {
        // With the arguments (10, 5), columns 10 to 14 take covers. Column 12 lies inside that
        // range.
        ColumnCover cover(10, 5);
        for (Rows r : c.covered) cover.cover(12, r);
        // The seeded {99, 100} entry checks that uncovered() replaces the output vector instead of
        // appending to it.
        std::vector<Rows> parts{{99, 100}};
        cover.uncovered(12, c.asked, parts);
        EXPECT_EQ(parts, c.want) << c.name;
    }
}

TEST(ColumnCover, ColumnsOutsideTheRangeAreNeverCovered) {
    ColumnCover cover(10, 5);
    std::vector<Rows> parts;
    // Covers at columns 9 and 15 fall outside the range and are dropped. The covers at 10 and 14
    // show both ends of the range are included.
    for (int x : {9, 10, 14, 15}) cover.cover(x, {0, 100});
    for (int x : {9, 15}) {
        cover.uncovered(x, {5, 10}, parts);
        EXPECT_EQ(parts, (std::vector<Rows>{{5, 10}})) << x;
    }
    for (int x : {10, 14}) {
        cover.uncovered(x, {5, 10}, parts);
        EXPECT_TRUE(parts.empty()) << x;
    }
    // Column 11 is inside the range but was never covered, so columns are tracked independently.
    cover.uncovered(11, {5, 10}, parts);
    EXPECT_EQ(parts, (std::vector<Rows>{{5, 10}}));
}

TEST(ColumnCover, SameAsABitmapOverRandomRuns) {
    constexpr int height = 64;
    // A fixed seed makes a failure repeatable, with the round and step printed.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        ColumnCover cover(0, 1);
        std::vector<bool> covered(height, false);
        for (int step = 0; step < 12; ++step) {
            // Values run from 0 to height inclusive. An ask can therefore be empty when a equals
            // b, or span all 64 rows.
            const int a = static_cast<int>(rng() % (height + 1));
            const int b = static_cast<int>(rng() % (height + 1));
            const Rows asked{std::min(a, b), std::max(a, b)};

            std::vector<Rows> want;
            // The reference joins each uncovered row onto the previous run when they touch. The
            // result is the fewest half-open runs, in ascending order.
            for (int y = asked.top; y < asked.bottom; ++y) {
                if (covered[static_cast<std::size_t>(y)]) continue;
                if (!want.empty() && want.back().bottom == y) {
                    ++want.back().bottom;
                } else {
                    want.push_back({y, y + 1});
                }
            }
            std::vector<Rows> parts;
            cover.uncovered(0, asked, parts);
            ASSERT_EQ(parts, want) << "round " << round << " step " << step;

            // About a third of the asks are queried without being covered. Later asks then mix
            // covered and uncovered rows.
            if (rng() % 3 != 0) {
                cover.cover(0, asked);
                for (int y = asked.top; y < asked.bottom; ++y) {
                    covered[static_cast<std::size_t>(y)] = true;
                }
            }
        }
    }
}

}  // namespace
}  // namespace quor
