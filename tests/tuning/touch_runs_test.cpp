// The steady part of a key's runs: hand-made runs for the band, and recordings of whole presses
// (finger rise and fall, plateau noise, the chip's touch bit with its hysteresis) for the margins
// that rest on it.
#include "tuning/core/touch_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tuning/core/key_value_recording.h"
#include "tuning/core/touch_margins.h"

namespace quor {
namespace {

TEST(SteadySpan, LeavesOutTheEdgesOfARunAndKeepsItsMiddle) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> run;
        bool touched;
        SteadySpan expected;
    };
    const std::vector<Case> cases{
        {"press: rise and fall left out", {40, 90, 148, 151, 150, 149, 152, 100, 50}, true, {2, 7}},
        // level 149, spread 2: the dip to 120 lies inside the press and stays.
        {"press: a dip in the middle stays", {60, 150, 151, 120, 150, 149, 70}, true, {1, 6}},
        // level 6, spread 2: 13 and 20, 31 are the fall before and the rise after.
        {"idle: fall and rise left out", {30, 13, 5, 4, 6, 5, 3, 5, 4, 6, 20, 31}, false, {2, 10}},
        {"idle: a spike in the middle stays", {5, 4, 40, 5, 6}, false, {0, 5}},
        // Too short to tell an edge from the level: everything stays.
        {"two values", {30, 50}, true, {0, 2}},
        {"one value", {77}, false, {0, 1}},
        {"empty", {}, true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(steadySpan(c.run, c.touched), c.expected);
    }
}

// One key as the chip reports it: the finger's press shape plus noise, and the touch bit set
// above 8 x threshold and cleared below 6 x.
struct KeySignal {
    double idle = 4.5;
    int idleNoise = 3;
    double plateau = 150;
    int plateauNoise = 3;
    int riseReports = 12;  // 0.12 s at 100 reports per second
    int holdReports = 45;
    int fallReports = 12;
    int idleReports = 100;  // before each press, and once more after the last
    int presses = 3;
    int threshold = 4;
};

struct KeyReports {
    std::vector<std::uint32_t> values;
    std::vector<bool> touched;
};

KeyReports chipReports(const KeySignal& s, std::uint32_t seed) {
    std::mt19937 random(seed);
    KeyReports out;
    bool touched = false;
    auto add = [&](double finger, int noise) {
        std::uniform_int_distribution<int> jitter(-noise, noise);
        const double level = s.idle + finger * (s.plateau - s.idle);
        const int v = std::clamp(static_cast<int>(std::lround(level)) + jitter(random), 1, 199);
        touched = touched ? v >= 6 * s.threshold : v > 8 * s.threshold;
        out.values.push_back(static_cast<std::uint32_t>(v));
        out.touched.push_back(touched);
    };
    auto smooth = [](double x) { return x * x * (3 - 2 * x); };
    for (int p = 0; p < s.presses; ++p) {
        for (int i = 0; i < s.idleReports; ++i) add(0, s.idleNoise);
        for (int i = 1; i <= s.riseReports; ++i)
            add(smooth(double(i) / (s.riseReports + 1)), s.idleNoise);
        for (int i = 0; i < s.holdReports; ++i) add(1, s.plateauNoise);
        for (int i = s.fallReports; i >= 1; --i)
            add(smooth(double(i) / (s.fallReports + 1)), s.idleNoise);
    }
    for (int i = 0; i < s.idleReports; ++i) add(0, s.idleNoise);
    return out;
}

// The margins of keys recorded side by side, written to a key-value recording and read back.
std::vector<KeyMargin> marginsOfRecording(const std::vector<KeyReports>& keys, int threshold) {
    TempDir dir;
    const auto path = dir.path() / "keys.csv";
    {
        std::string error;
        KeyValueRecordingWriter writer(openRecordingFile(path, error),
                                       static_cast<int>(keys.size()));
        std::vector<std::uint32_t> row(keys.size());
        for (std::size_t r = 0; r < keys[0].values.size(); ++r) {
            std::uint16_t mask = 0;
            for (std::size_t k = 0; k < keys.size(); ++k) {
                row[k] = keys[k].values[r];
                if (keys[k].touched[r]) mask = static_cast<std::uint16_t>(mask | (1U << k));
            }
            writer.writeRow(static_cast<double>(r) / 100, row, mask);
        }
        EXPECT_EQ(writer.finish(), "");
    }
    TouchMarginTracker tracker;
    const RecordingReadResult read =
        readKeyValueRecording(path, [&](double, std::span<const std::uint32_t> values,
                                        std::uint16_t mask) { tracker.addReport(values, mask); });
    EXPECT_EQ(read.error, "");
    std::vector<KeyMargin> margins;
    for (std::size_t k = 0; k < keys.size(); ++k)
        margins.push_back(touchMargin(tracker.key(static_cast<int>(k)), threshold));
    return margins;
}

// Idle 2..8 and pressed 147..153: the touch bit's own edges (set above 32, cleared below 24 with
// threshold 4) put rise and fall values on both sides, yet the steady parts lie far apart, and
// the suggestion sits near the middle of the gap (9 or 10, as the noise at the edges falls).
TEST(SteadyMargins, ACleanPressGivesAThresholdWhateverTheRateAndRunLength) {
    struct Case {
        const char* name;
        KeySignal signal;
    };
    KeySignal fast;  // the kit's full rate: ten times the reports per press
    fast.riseReports = 120;
    fast.holdReports = 450;
    fast.fallReports = 120;
    fast.idleReports = 1000;
    KeySignal longIdle = fast;  // idle runs longer than the tracker holds at once
    longIdle.idleReports = 3 * static_cast<int>(SteadyExtremesTracker::heldValues) + 77;
    KeySignal onePress = fast;
    onePress.presses = 1;
    const std::vector<Case> cases{
        {"100 reports per second", KeySignal{}},
        {"1000 reports per second", fast},
        {"long idle runs", longIdle},
        {"a single press", onePress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyReports reports = chipReports(c.signal, 7);
        // The bit alone would not do: some untouched value lies above some touched one.
        std::uint32_t highestUntouched = 0;
        std::uint32_t lowestTouched = 199;
        for (std::size_t i = 0; i < reports.values.size(); ++i) {
            if (reports.touched[i])
                lowestTouched = std::min(lowestTouched, reports.values[i]);
            else
                highestUntouched = std::max(highestUntouched, reports.values[i]);
        }
        ASSERT_GE(highestUntouched, lowestTouched);

        const KeyMargin m = marginsOfRecording({reports}, c.signal.threshold).at(0);
        ASSERT_EQ(m.separation, Separation::separated);
        // Steady idle stays below where the bit clears, steady presses far above where it sets.
        EXPECT_LT(m.marker - *m.falseMargin, 24);
        EXPECT_GE(m.marker + *m.detectionMargin, 128);
        EXPECT_GE(*m.suggestedThreshold, 9);
        EXPECT_LE(*m.suggestedThreshold, 10);
    }
}

// A touch that barely lifts the key above its idle noise: idle 1..60, pressed 40..70. With
// threshold 7 (set above 56, cleared below 42) the bit flickers during the press; the steady
// parts still overlap, and no threshold is suggested.
TEST(SteadyMargins, ATrulyOverlappingKeyStillOverlapsBesideACleanOne) {
    KeySignal weak;
    weak.idle = 30;
    weak.idleNoise = 29;
    weak.plateau = 55;
    weak.plateauNoise = 15;
    weak.threshold = 7;
    KeySignal clean;
    clean.threshold = 7;  // set above 56, cleared below 42
    const std::vector<KeyMargin> margins =
        marginsOfRecording({chipReports(clean, 3), chipReports(weak, 5)}, 7);
    EXPECT_EQ(margins[0].separation, Separation::separated);
    EXPECT_EQ(margins[1].separation, Separation::overlap);
    EXPECT_EQ(margins[1].suggestedThreshold, std::nullopt);
}

// A run still going counts with its steady part so far; values that have just started to move
// towards the other state wait until the run shows whether they were a spike or its end.
TEST(SteadyMargins, TheRunInProgressCountsWithoutItsMovingEnd) {
    SteadyExtremesTracker t;
    for (std::uint32_t v : {5u, 6u, 4u, 5u, 6u, 5u}) t.add(v, false);
    EXPECT_EQ(t.extremes().highestUntouched, 6u);
    t.add(25, false);  // the finger approaches
    EXPECT_EQ(t.extremes().highestUntouched, 6u);
    t.add(5, false);  // it was a spike in the middle of the idle run after all
    EXPECT_EQ(t.extremes().highestUntouched, 25u);
    t.add(30, false);
    t.add(140, true);  // the press: 30 was its rise
    EXPECT_EQ(t.extremes().highestUntouched, 25u);
    EXPECT_EQ(t.extremes().lowestTouched, 140u);
    EXPECT_EQ(t.extremes().untouchedReports, 9u);
    EXPECT_EQ(t.extremes().touchedReports, 1u);
}

}  // namespace
}  // namespace quor
