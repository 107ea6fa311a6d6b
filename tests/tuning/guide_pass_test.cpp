// The tuning guide's live pass without a window: rows kept as the recording reads them back, the
// idle span and its noise verdict, how often the live analysis runs, and the progress a live
// analysis gives per key.
#include "tuning/core/guide_pass.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tuning/core/key_value_recording.h"

namespace quor {
namespace {

GuidePass::Settings settings(int keyCount, std::uint16_t keySet, double idleSeconds) {
    GuidePass::Settings s;
    s.keyCount = keyCount;
    s.keySet = keySet;
    s.idleSeconds = idleSeconds;
    return s;
}

// The rows are what the saved recording gives back, to the bit: the times (arrival on any clock,
// counted from the first report, with rounding that a naive subtraction would not match), the
// values (all 16 of the session's table handed over, only the model's kept) and the touch bits
// (bits of keys the model lacks dropped).
TEST(GuidePass, RowsAreExactlyWhatTheRecordingReadsBack) {
    GuidePass pass;
    pass.start(settings(3, 0b011, 5));
    const double origin = 81234.567891234;  // a steady clock some hours after boot
    const std::vector<double> offsets{0, 0.0010004999, 0.0020005001, 0.1234565, 7.25};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::array<std::uint32_t, 16> values{};
        values.fill(77);
        values[0] = static_cast<std::uint32_t>(10 + i);
        values[1] = 199;
        values[2] = 1;
        pass.add(origin + offsets[i], values, static_cast<std::uint16_t>(0xFFF0U | i));
    }
    const TouchPassRows& rows = pass.rows();
    ASSERT_EQ(rows.size(), offsets.size());
    EXPECT_EQ(rows.seconds(0), 0.0);

    TempDir dir;
    const auto path = dir.path() / "pass.csv";
    std::ofstream(path, std::ios::binary) << touchPassRecordingCsv(rows);
    std::size_t row = 0;
    const RecordingReadResult read = readKeyValueRecording(
        path, [&](double seconds, std::span<const std::uint32_t> values, std::uint16_t mask) {
            ASSERT_LT(row, rows.size());
            EXPECT_EQ(seconds, rows.seconds(row)) << "row " << row;
            ASSERT_EQ(values.size(), 3u);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(values[k], rows.value(row, k));
            EXPECT_EQ(mask, rows.touchMask(row));
            ++row;
        });
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.skippedRows, 0u);
    EXPECT_EQ(row, rows.size());
    EXPECT_EQ(rows.touchMask(4), 0b100);  // 0xFFF4 on a three-key model
    EXPECT_EQ(rows.value(3, 0), 13);
}

// Idle lasts until the first report at or after the idle time; the statistics and the verdict on
// noise are over the idle rows only, and only chosen keys are flagged.
TEST(GuidePass, IdleSpanStatisticsAndNoisyKeys) {
    GuidePass pass;
    pass.start(settings(4, 0b0111, 1.0));
    EXPECT_FALSE(pass.idleSecondsLeft().has_value());
    // K00 quiet, K01 swinging 20..80 (50 + 5 x 60 is past the display's top), K02 swinging
    // 40..70 (55 + 5 x 30 = 205: past it too, just), K03 swinging like K01 but not chosen.
    const std::array<std::array<std::uint32_t, 4>, 2> idle{{{30, 20, 40, 20}, {31, 80, 70, 80}}};
    double t = 50.0;
    for (int i = 0; i < 10; ++i, t += 0.1) {
        const GuidePass::Step step = pass.add(t, idle[i % 2], 0);
        EXPECT_FALSE(step.idleEnded) << i;
        EXPECT_EQ(pass.phase(), GuidePass::Phase::idle);
    }
    EXPECT_EQ(pass.idleSecondsLeft(), 1);  // 0.9 s in: one second, rounded up
    const std::array<std::uint32_t, 4> pressed{150, 20, 40, 20};
    const GuidePass::Step end = pass.add(t, pressed, 0b1);
    EXPECT_TRUE(end.idleEnded);
    EXPECT_EQ(pass.phase(), GuidePass::Phase::presses);
    ASSERT_EQ(pass.idleStatistics().size(), 4u);
    EXPECT_EQ(pass.idleStatistics()[0].count, 10u);
    EXPECT_DOUBLE_EQ(pass.idleStatistics()[0].peakToPeak, 1.0);  // the press is not idle
    EXPECT_DOUBLE_EQ(pass.idleStatistics()[1].peakToPeak, 60.0);
    EXPECT_EQ(pass.noisyKeys(), 0b0110);

    const TouchPassOptions live = pass.liveOptions();
    ASSERT_TRUE(live.idle.has_value());
    EXPECT_EQ(live.idle->first, 0.0);
    EXPECT_DOUBLE_EQ(live.idle->second, 0.9);
    EXPECT_EQ(live.keySet, 0b0111);
}

TEST(GuidePass, TooNoisyOnlyWhenMinimumSnrWouldNeedASignalAboveTheDisplay) {
    struct Case {
        double mean;
        double peakToPeak;
        bool noisy;
    };
    for (const Case& c : std::vector<Case>{{20, 0, false},
                                           {20, 10, false},
                                           {24, 35, false},  // 24 + 175 = 199: just reachable
                                           {25, 35, true},
                                           {150, 10, true}}) {
        SpanStatistics idle;
        idle.count = 100;
        idle.mean = c.mean;
        idle.peakToPeak = c.peakToPeak;
        EXPECT_EQ(tooNoisyForMinSnr(idle), c.noisy) << c.mean << " " << c.peakToPeak;
    }
    EXPECT_FALSE(tooNoisyForMinSnr(SpanStatistics{}));
}

// The live analysis is due once per 100 ms of report time during the presses, never during idle
// and not on the report that ends it; reports come in bursts, so the spacing is of report time.
TEST(GuidePass, LiveAnalysisIsCoalescedOnReportTime) {
    GuidePass pass;
    pass.start(settings(1, 0b1, 1.0));
    const std::array<std::uint32_t, 1> v{20};
    std::vector<double> due;
    for (int ms = 0; ms <= 1500; ms += 10) {
        const double t = 10 + ms / 1000.0;
        if (pass.add(t, v, 0).analysisDue) {
            due.push_back(pass.elapsed());
            pass.analysed();
        }
    }
    // Idle ends at 1.00; then 1.10, 1.20, ... 1.50.
    ASSERT_EQ(due.size(), 5u);
    for (std::size_t i = 0; i < due.size(); ++i)
        EXPECT_NEAR(due[i], 1.1 + 0.1 * static_cast<double>(i), 1e-9);

    // Not analysed when due: it stays due on every report until it is.
    EXPECT_TRUE(pass.add(11.6, v, 0).analysisDue);
    EXPECT_TRUE(pass.add(11.601, v, 0).analysisDue);
}

// Each analysis reads all rows: beyond 10 000 rows the spacing grows with them, so a long pass at
// 1000 reports a second is analysed as rarely per row as a short one.
TEST(GuidePass, LiveAnalysisSpacingGrowsWithTheRows) {
    GuidePass pass;
    pass.start(settings(1, 0b1, 1.0));
    const std::array<std::uint32_t, 1> v{20};
    std::vector<std::pair<double, std::size_t>> due;  // when, and the rows then
    for (int ms = 0; ms <= 40000; ++ms) {
        if (pass.add(ms / 1000.0, v, 0).analysisDue) {
            due.emplace_back(pass.elapsed(), pass.rows().size());
            pass.analysed();
        }
    }
    ASSERT_GT(due.size(), 2u);
    for (std::size_t i = 1; i < due.size(); ++i) {
        const double spacing = due[i].first - due[i - 1].first;
        const double expected = 0.1 * std::max(1.0, static_cast<double>(due[i].second) / 10000.0);
        EXPECT_NEAR(spacing, expected, 0.0011) << "at " << due[i].first;
    }
    EXPECT_NEAR(due.back().first - due[due.size() - 2].first, 0.4, 0.002);
}

TEST(GuidePass, ReportsCountOnlyWhileRunningAndAnEarlierArrivalIsTimeZero) {
    GuidePass pass;
    const std::array<std::uint32_t, 2> v{20, 30};
    pass.add(1.0, v, 0);
    EXPECT_EQ(pass.rows().size(), 0u);
    pass.start(settings(2, 0b11, 5));
    pass.add(10.0, v, 0);
    pass.add(9.99, v, 0);  // read before the first one, shown after it
    EXPECT_EQ(pass.rows().seconds(1), 0.0);
    pass.end();
    pass.add(10.5, v, 0);
    EXPECT_EQ(pass.rows().size(), 2u);
    EXPECT_EQ(pass.phase(), GuidePass::Phase::ended);
    EXPECT_FALSE(pass.running());
    // A new pass starts from nothing.
    pass.start(settings(2, 0b11, 5));
    EXPECT_EQ(pass.rows().size(), 0u);
}

DetectedPress press(int key, std::size_t first, DetectedPress::Kind kind, int other = -1) {
    DetectedPress p;
    p.key = key;
    p.firstRow = first;
    p.endRow = first + 10;
    p.steady = {first + 2, first + 8};
    p.kind = kind;
    p.otherKey = other;
    return p;
}

TEST(GuidePass, ProgressCountsPressesAndKeepsTheUncountedApart) {
    using Kind = DetectedPress::Kind;
    TouchPassResult result;
    result.presses = {press(0, 0, Kind::partial),     press(0, 20, Kind::counted),
                      press(1, 40, Kind::twoKeys, 3), press(2, 60, Kind::counted),
                      press(5, 80, Kind::outsideSet), press(0, 100, Kind::counted)};
    const PassProgress p = passProgress(result, 6);
    ASSERT_EQ(p.keys.size(), 6u);
    EXPECT_EQ(p.keys[0].counted, 2);
    ASSERT_TRUE(p.keys[0].latest.has_value());
    EXPECT_EQ(p.keys[0].latest->firstRow, 100u);  // pressing again replaces the press
    EXPECT_EQ(p.keys[1].counted, 0);
    ASSERT_TRUE(p.keys[1].rejected.has_value());
    ASSERT_TRUE(p.keys[3].rejected.has_value());  // the other key of the two
    EXPECT_EQ(p.keys[3].rejected->kind, Kind::twoKeys);
    EXPECT_FALSE(p.keys[4].rejected.has_value());
    ASSERT_EQ(p.uncounted.size(), 3u);
    EXPECT_EQ(p.uncounted[0].kind, Kind::partial);
    EXPECT_EQ(p.uncounted[2].kind, Kind::outsideSet);
    EXPECT_TRUE(p.allCaught(0b101));
    EXPECT_FALSE(p.allCaught(0b111));
    EXPECT_FALSE(p.allCaught(0));
    // A key the analysis names beyond the rows' keys is ignored, not a crash.
    result.presses.push_back(press(9, 120, Kind::counted));
    EXPECT_EQ(passProgress(result, 6).keys.size(), 6u);
}

TEST(GuidePass, PressLevelIsTheMeanOfTheSteadyPart) {
    TouchPassRows rows(2);
    for (std::uint32_t v : {20U, 60U, 120U, 124U, 122U, 60U}) {
        const std::array<std::uint32_t, 2> values{5, v};
        rows.add(0, values, 0);
    }
    DetectedPress p;
    p.key = 1;
    p.firstRow = 1;
    p.endRow = 6;
    p.steady = {2, 5};
    EXPECT_DOUBLE_EQ(pressLevel(rows, p), 122.0);
    p.steady = {};
    EXPECT_DOUBLE_EQ(pressLevel(rows, p), (60 + 120 + 124 + 122 + 60) / 5.0);
    p.endRow = 99;  // past the rows: clipped
    EXPECT_DOUBLE_EQ(pressLevel(rows, p), (60 + 120 + 124 + 122 + 60) / 5.0);
}

}  // namespace
}  // namespace quor
