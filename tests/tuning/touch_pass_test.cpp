// Touch passes built row by row (keys resting with a known noise pattern, presses with a rise, a
// plateau and a fall, neighbours answering by a share, ramps and glitches) against figures worked
// out by hand: the presses found, the idle span, and each key's table row. The `tune` command on
// such passes written as recordings: malformed rows, problems, and --output.
#include "tuning/core/touch_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "base/os_file.h"
#include "tests/support/temp_dir.h"
#include "tuning/core/key_value_recording.h"
#include "tuning/core/tune_command.h"

namespace quor {
namespace {

using Kind = DetectedPress::Kind;

// A key at rest: its level and a noise of +-amplitude in the pattern 0, +a, 0, -a (mean 0 over
// every four rows, peak-to-peak 2a).
struct RestingKey {
    int level = 40;
    int noise = 0;
};

// One key lifted during a press: by `rise` at the plateau; its touch bit follows the finger when
// `touch` is set (on from half the rise).
struct Lift {
    int key = 0;
    int rise = 0;
    bool touch = true;
};

class Pass {
  public:
    static constexpr double rate = 100;  // rows a second

    explicit Pass(std::vector<RestingKey> keys) : keys_(std::move(keys)), drift_(keys_.size()) {}

    // Rows of the finger's rise, and of its fall (5 unless set): key k at i / (rows + 1) of its
    // rise in the i-th.
    Pass& edges(int rows) {
        edgeRows_ = rows;
        return *this;
    }
    Pass& idle(double seconds) {
        for (int i = 0; i < rowsOf(seconds); ++i) addRow({}, 0);
        return *this;
    }
    // The lifted keys rise together, hold for `seconds`, and fall together.
    Pass& press(const std::vector<Lift>& lifts, double seconds) {
        return rise(lifts).hold(lifts, seconds).fall(lifts);
    }
    // The same with the rows starting at the plateau.
    Pass& release(const std::vector<Lift>& lifts, double seconds) {
        return hold(lifts, seconds).fall(lifts);
    }
    // The same with the rows ending at the plateau.
    Pass& pressUntilTheEnd(const std::vector<Lift>& lifts, double seconds) {
        return rise(lifts).hold(lifts, seconds);
    }
    // From here on the key's resting level moves by this much a second.
    Pass& drift(int key, double unitsPerSecond) {
        drift_[static_cast<std::size_t>(key)].perRow = unitsPerSecond / rate;
        return *this;
    }
    // A few rows of a key standing `height` over its rest, its touch bit set or not.
    Pass& glitch(int key, int height, int rows, bool touch) {
        for (int i = 0; i < rows; ++i) addRow({{key, height, touch}}, 1.0, true);
        return *this;
    }
    // The touch bit of a key set for `rows` rows of rest.
    Pass& touchBitAtRest(int key, int rows) {
        for (int i = 0; i < rows; ++i) addRow({{key, 0, true}}, 1.0, true);
        return *this;
    }

    std::size_t size() const { return times_.size(); }
    TouchPassRows rows() const {
        TouchPassRows rows(static_cast<int>(keys_.size()));
        for (std::size_t r = 0; r < size(); ++r) rows.add(times_[r], values_[r], masks_[r]);
        return rows;
    }
    std::string csv() const {
        std::string text = keyValueCsvHeader(static_cast<int>(keys_.size())) + "\r\n";
        for (std::size_t r = 0; r < size(); ++r)
            text += keyValueCsvRow(times_[r], values_[r], masks_[r]) + "\r\n";
        return text;
    }

  private:
    static int rowsOf(double seconds) { return static_cast<int>(std::lround(seconds * rate)); }
    Pass& rise(const std::vector<Lift>& lifts) {
        for (int i = 1; i <= edgeRows_; ++i) addRow(lifts, i / (edgeRows_ + 1.0));
        return *this;
    }
    Pass& hold(const std::vector<Lift>& lifts, double seconds) {
        for (int i = 0; i < rowsOf(seconds); ++i) addRow(lifts, 1.0);
        return *this;
    }
    Pass& fall(const std::vector<Lift>& lifts) {
        for (int i = edgeRows_; i >= 1; --i) addRow(lifts, i / (edgeRows_ + 1.0));
        return *this;
    }

    struct Drift {
        double perRow = 0;
        double offset = 0;
    };

    void addRow(const std::vector<Lift>& lifts, double share, bool touchAlways = false) {
        const std::size_t row = size();
        std::vector<std::uint32_t> values;
        std::uint16_t mask = 0;
        for (std::size_t k = 0; k < keys_.size(); ++k) {
            Drift& d = drift_[k];
            d.offset += d.perRow;
            const int a = keys_[k].noise;
            const int noise = std::array{0, a, 0, -a}[row % 4];
            double v = keys_[k].level + std::floor(d.offset) + noise;
            for (const Lift& lift : lifts) {
                if (lift.key != static_cast<int>(k)) continue;
                v += std::round(lift.rise * share);
                if (lift.touch && (touchAlways || share >= 0.5))
                    mask = static_cast<std::uint16_t>(mask | (1U << k));
            }
            values.push_back(static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)));
        }
        times_.push_back(static_cast<double>(row) / rate);
        values_.push_back(std::move(values));
        masks_.push_back(mask);
    }

    std::vector<RestingKey> keys_;
    int edgeRows_ = 5;
    std::vector<Drift> drift_;
    std::vector<double> times_;
    std::vector<std::vector<std::uint32_t>> values_;
    std::vector<std::uint16_t> masks_;
};

struct Found {
    int key;
    Kind kind;
    int otherKey = -1;
    friend bool operator==(const Found&, const Found&) = default;
};

std::vector<Found> found(const TouchPassResult& r) {
    std::vector<Found> out;
    for (const DetectedPress& p : r.presses) out.push_back({p.key, p.kind, p.otherKey});
    return out;
}

std::string describe(const std::vector<Found>& presses) {
    std::ostringstream text;
    for (const Found& f : presses)
        text << "K" << f.key << ":" << static_cast<int>(f.kind) << ":" << f.otherKey << " ";
    return text.str();
}

// The presses a pass holds, in time order, and what kind each is.
TEST(TouchPass, FindsThePressesOfNoisyPasses) {
    const RestingKey quiet{40, 0};
    const RestingKey noisy{40, 2};
    struct Case {
        const char* name;
        Pass pass;
        std::vector<Found> presses;
        std::uint16_t keySet = 0xFFFF;
    };
    std::vector<Case> cases;
    cases.push_back({"each key once, a neighbour answering by a fifth",
                     Pass({noisy, noisy, noisy})
                         .idle(3)
                         .press({{0, 50}, {1, 10, false}}, 1)
                         .idle(1)
                         .press({{1, 40}, {0, 8, false}, {2, 6, false}}, 1)
                         .idle(1)
                         .press({{2, 60}}, 0.5)
                         .idle(2),
                     {{0, Kind::counted}, {1, Kind::counted}, {2, Kind::counted}}});
    cases.push_back(
        {"one key twice with a short release between",
         Pass({noisy, noisy}).idle(3).press({{0, 50}}, 1).idle(0.2).press({{0, 50}}, 1).idle(2),
         {{0, Kind::counted}, {0, Kind::counted}}});
    // The second key rises by what it rises alone: a second finger, counted for neither.
    cases.push_back({"two keys at once",
                     Pass({noisy, noisy, noisy})
                         .idle(3)
                         .press({{1, 40}}, 1)
                         .idle(1)
                         .press({{0, 50}, {1, 38}}, 1)
                         .idle(1)
                         .press({{0, 50}}, 1)
                         .idle(2),
                     {{1, Kind::counted}, {0, Kind::twoKeys, 1}, {0, Kind::counted}}});
    cases.push_back({"two keys at once, neither ever alone",
                     Pass({noisy, noisy}).idle(3).press({{0, 30}, {1, 35}}, 1).idle(2),
                     {{1, Kind::twoKeys, 0}}});
    // Rising 1.5 units a second and falling 2 (45 and 60 over the pass, far more than a press
    // needs): neither becomes a press.
    cases.push_back({"ramps on two keys",
                     Pass({noisy, noisy, {120, 1}})
                         .drift(1, 1.5)
                         .drift(2, -2)
                         .idle(6)
                         .press({{0, 50}}, 1)
                         .idle(8)
                         .press({{0, 50}}, 1)
                         .idle(12),
                     {{0, Kind::counted}, {0, Kind::counted}}});
    cases.push_back({"a recording that starts with a press",
                     Pass({noisy, noisy}).release({{1, 40}}, 1).idle(3).press({{0, 50}}, 1).idle(2),
                     {{1, Kind::partial}, {0, Kind::counted}}});
    cases.push_back(
        {"a press still held at the last row",
         Pass({noisy, noisy}).idle(3).press({{0, 50}}, 1).idle(1).pressUntilTheEnd({{1, 40}}, 1),
         {{0, Kind::counted}, {1, Kind::counted}}});
    cases.push_back({"keys outside the set",
                     Pass({noisy, noisy, noisy})
                         .idle(3)
                         .press({{0, 50}}, 1)
                         .idle(1)
                         .press({{2, 50}}, 1)
                         .idle(1),
                     {{0, Kind::counted}, {2, Kind::outsideSet}},
                     0b011});
    // Spikes of two rows are no press, nor is a key that never leaves its noise.
    cases.push_back({"short glitches",
                     Pass({quiet, noisy})
                         .idle(3)
                         .glitch(0, 40, 2, true)
                         .idle(1)
                         .press({{1, 30}}, 1)
                         .idle(1)
                         .glitch(1, 60, 1, false)
                         .idle(2),
                     {{1, Kind::counted}}});
    // A pass of a few seconds in which one key is pressed for more than half the rows: its
    // noise must still be read from its resting rows.
    cases.push_back({"a short pass, one key pressed most of it",
                     Pass({noisy, noisy})
                         .idle(1)
                         .press({{0, 90}, {1, 85}}, 1)
                         .idle(0.5)
                         .press({{0, 90}}, 1)
                         .idle(0.5)
                         .press({{0, 90}}, 1.5)
                         .idle(0.5),
                     {{0, Kind::twoKeys, 1}, {0, Kind::counted}, {0, Kind::counted}}});
    cases.push_back({"a press held for seven seconds",
                     Pass({noisy, noisy}).idle(8).press({{1, 40}}, 7).idle(8),
                     {{1, Kind::counted}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchPassOptions options;
        options.keySet = c.keySet;
        const TouchPassResult r = analyzeTouchPass(c.pass.rows(), options);
        EXPECT_EQ(r.error, "");
        const std::vector<Found> got = found(r);
        EXPECT_EQ(got, c.presses) << describe(got);
        for (const DetectedPress& p : r.presses) {
            EXPECT_LT(p.firstRow, p.endRow);
            EXPECT_LE(p.firstRow, p.steady.begin);
            EXPECT_LT(p.steady.begin, p.steady.end);
            EXPECT_LE(p.steady.end, p.endRow);
        }
    }
}

// The idle span: before the first press less its guard (0.2 s), after a partial press, or as
// given; the baseline and noise come from it.
TEST(TouchPass, IdleSpanBaselineAndNoise) {
    const Pass plain = Pass({{40, 1}, {60, 0}}).idle(3).press({{0, 50}}, 1).idle(2);
    {
        const TouchPassResult r = analyzeTouchPass(plain.rows());
        ASSERT_EQ(r.presses.size(), 1u);
        EXPECT_EQ(r.idleBegin, 0u);
        // The press starts with its first risen row, 300.
        EXPECT_EQ(r.presses[0].firstRow, 300u);
        EXPECT_EQ(r.idleEnd, 280u);
        // 280 rows of 40 + (0, 1, 0, -1): mean 40, peak-to-peak 2.
        EXPECT_DOUBLE_EQ(r.keys[0].baseline, 40);
        EXPECT_DOUBLE_EQ(r.keys[0].noisePp, 2);
        EXPECT_DOUBLE_EQ(r.keys[1].baseline, 60);
        EXPECT_DOUBLE_EQ(r.keys[1].noisePp, 0);
    }
    {
        TouchPassOptions options;
        options.idle = {{0.5, 0.52}};  // rows 50, 51, 52: 40, 39, 40
        const TouchPassResult r = analyzeTouchPass(plain.rows(), options);
        EXPECT_EQ(r.idleBegin, 50u);
        EXPECT_EQ(r.idleEnd, 53u);
        EXPECT_NEAR(r.keys[0].baseline, 119.0 / 3, 1e-12);
        EXPECT_DOUBLE_EQ(r.keys[0].noisePp, 1);
    }
    {
        // A press inside the given span is not one.
        TouchPassOptions options;
        options.idle = {{0, 4.5}};
        const TouchPassResult r = analyzeTouchPass(
            Pass({{40, 0}}).idle(1).press({{0, 30}}, 1).idle(3).press({{0, 30}}, 1).idle(1).rows(),
            options);
        ASSERT_EQ(r.presses.size(), 1u);
        EXPECT_GT(r.presses[0].firstRow, 450u);
        EXPECT_EQ(r.keys[0].presses, 1);
        // Its plateau lies in the idle span: 30 units of noise.
        EXPECT_DOUBLE_EQ(r.keys[0].noisePp, 30);
    }
    {
        // After a partial first press, the rows between it and the next press, guarded at both
        // ends: the press's values do not reach the baseline.
        const Pass partial =
            Pass({{40, 0}}).release({{0, 50}}, 1).idle(3).press({{0, 50}}, 1).idle(1);
        const TouchPassResult r = analyzeTouchPass(partial.rows());
        ASSERT_EQ(r.presses.size(), 2u);
        EXPECT_EQ(r.idleBegin, r.presses[0].endRow + 20);
        EXPECT_EQ(r.idleEnd, r.presses[1].firstRow - 20);
        EXPECT_DOUBLE_EQ(r.keys[0].baseline, 40);
        EXPECT_EQ(r.keys[0].presses, 1);
    }
}

TEST(TouchPass, PassesThatCannotBeRead) {
    struct Case {
        const char* name;
        Pass pass;
        std::optional<std::pair<double, double>> idle;
        TouchPassResult::Problem problem;
    };
    const std::vector<Case> cases{
        {"no press", Pass({{40, 2}, {50, 1}}).idle(5), {}, TouchPassResult::Problem::noPress},
        {"only a partial press",
         Pass({{40, 2}}).release({{0, 50}}, 1).idle(5),
         {},
         TouchPassResult::Problem::noPress},
        {"no rows", Pass({{40, 2}}), {}, TouchPassResult::Problem::noPress},
        {"a press at once",
         Pass({{40, 2}}).idle(0.1).press({{0, 50}}, 1).idle(3),
         {},
         TouchPassResult::Problem::noIdleSpan},
        {"an idle span past the rows", Pass({{40, 2}}).idle(3).press({{0, 50}}, 1).idle(1),
         std::pair{100.0, 200.0}, TouchPassResult::Problem::noIdleSpan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchPassOptions options;
        options.idle = c.idle;
        const TouchPassResult r = analyzeTouchPass(c.pass.rows(), options);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_FALSE(r.error.empty());
    }
}

// Signal, SNR and verdict, presses, touch bit, false touches, coupling and the suggested
// threshold of every key of one pass, worked out by hand. The finger's rise and fall take a row
// each, at half the plateau, so that no edge value reaches a plateau's steady part.
TEST(TouchPass, KeyTableOfAWholePass) {
    const Pass pass = Pass({{40, 1}, {60, 0}, {30, 2}, {50, 0}})
                          .edges(1)
                          .idle(2.97)
                          // K01's touch bit, set for 3 rows at rest: false touches.
                          .touchBitAtRest(1, 3)
                          .idle(1)
                          // K00: rise 50, K01 answers by 10 (a fifth), K02 by 5 (a tenth).
                          .press({{0, 50}, {1, 10, false}, {2, 5, false}}, 1)
                          .idle(1)
                          .press({{0, 50}, {1, 10, false}, {2, 5, false}}, 1)
                          .idle(1)
                          // K01: rise 40, its touch bit never set; K00 answers by 10 (a quarter).
                          .press({{1, 40, false}, {0, 10, false}}, 1)
                          .idle(1)
                          // K02: rise 20 over noise 4 (SNR 5), K01's bit wrongly set from half
                          // the rise to half the fall.
                          .press({{2, 20}, {1, 0, true}}, 1)
                          .idle(2);
    TouchPassOptions options;
    options.minSnr = 6;
    const TouchPassResult r = analyzeTouchPass(pass.rows(), options);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.keys.size(), 4u);
    const KeyTuning& k0 = r.keys[0];
    const KeyTuning& k1 = r.keys[1];
    const KeyTuning& k2 = r.keys[2];
    const KeyTuning& k3 = r.keys[3];

    EXPECT_EQ(k0.presses, 2);
    EXPECT_EQ(k1.presses, 1);
    EXPECT_EQ(k2.presses, 1);
    EXPECT_EQ(k3.presses, 0);

    // The idle span's 380 rows (400 before the first press, less the guard) hold whole noise
    // patterns: baselines are the resting levels.
    EXPECT_EQ(r.idleEnd, 380u);
    EXPECT_DOUBLE_EQ(k0.baseline, 40);
    EXPECT_DOUBLE_EQ(k2.baseline, 30);
    EXPECT_DOUBLE_EQ(k2.noisePp, 4);
    // Plateaus 90 +- 1, 100 and 50 +- 2 of a hundred rows each, whole noise patterns again.
    ASSERT_TRUE(k0.signal && k1.signal && k2.signal);
    EXPECT_DOUBLE_EQ(*k0.signal, 50);
    EXPECT_DOUBLE_EQ(*k1.signal, 40);
    EXPECT_DOUBLE_EQ(*k2.signal, 20);
    ASSERT_TRUE(k0.snr && k2.snr);
    EXPECT_DOUBLE_EQ(*k0.snr, 25);
    EXPECT_FALSE(k1.snr);  // no idle noise
    EXPECT_DOUBLE_EQ(*k2.snr, 5);
    EXPECT_TRUE(k0.pass);
    EXPECT_TRUE(k1.pass);   // a flat key passes when a press moves it
    EXPECT_FALSE(k2.pass);  // 5 is under the minimum of 6
    EXPECT_FALSE(k3.signal);
    EXPECT_EQ(verdictText(k2), "fail");
    EXPECT_EQ(verdictText(k3), "not pressed");

    EXPECT_TRUE(k0.touchSeen);
    EXPECT_FALSE(k1.touchSeen);
    EXPECT_TRUE(k2.touchSeen);
    // K01: 3 rows at rest, and K02's rise row, plateau and fall row.
    EXPECT_EQ(k1.falseTouches, 3u + 102u);
    EXPECT_EQ(k0.falseTouches, 0u);
    EXPECT_EQ(k2.falseTouches, 0u);

    // Coupling: K01 rises 10 during K00's 50, K02 5; K00 rises 10 during K01's 40.
    EXPECT_NEAR(r.coupling[0][1], 0.2, 1e-12);
    EXPECT_NEAR(r.coupling[0][2], 0.1, 1e-12);
    EXPECT_NEAR(r.coupling[1][0], 0.25, 1e-12);
    EXPECT_NEAR(r.coupling[1][2], 0, 1e-12);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(r.coupling[3][k], 0) << k;
    EXPECT_NEAR(k0.couplingMax, 0.25, 1e-12);
    EXPECT_EQ(k0.coupledKey, 1);
    EXPECT_NEAR(k1.couplingMax, 0.2, 1e-12);
    EXPECT_EQ(k1.coupledKey, 0);
    EXPECT_NEAR(k2.couplingMax, 0.1, 1e-12);
    EXPECT_EQ(k2.coupledKey, 0);
    EXPECT_EQ(k3.couplingMax, 0);
    EXPECT_EQ(k3.coupledKey, -1);

    // K00: highest unpressed 40 + 10 + 1 (during K01's press) = 51, lowest pressed 89: middle
    // 70, 8.75 steps -> 9. K01: 70 (during K00's presses) and 100: 85, 10.6 -> 11. K02: 30 + 5
    // + 2 = 37 and 48: 42.5, 5.3 -> 5.
    EXPECT_EQ(k0.suggestedThreshold, 9);
    EXPECT_EQ(k1.suggestedThreshold, 11);
    EXPECT_EQ(k2.suggestedThreshold, 5);
    EXPECT_FALSE(k3.suggestedThreshold);
    EXPECT_FALSE(k3.overlap);

    const std::string csv = touchPassCsv(r);
    std::istringstream lines(csv);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], touchPassCsvHeader());
    EXPECT_EQ(rows[2], "K01,60.0000,0.0000,40.0000,,pass,1,0,105,0.2000,K00,11");
    EXPECT_EQ(rows[3], "K02,30.0000,4.0000,20.0000,5.0000,fail,1,1,0,0.1000,K00,5");
    EXPECT_EQ(rows[4], "K03,50.0000,0.0000,,,not pressed,0,0,0,0.0000,,");
}

// The step nearest the middle between the highest value a key shows unpressed and the lowest of
// its steady presses, or overlap. Edges of one row, at half the rise, stay out of the steady part.
TEST(TouchPass, SuggestedThresholdsAndOverlap) {
    struct Case {
        const char* name;
        RestingKey key;
        int rise;
        int glitch;  // one row this far over rest while idle; 0: none
        std::optional<int> threshold;
        bool overlap;
    };
    const std::vector<Case> cases{
        // 42 and 88: middle 65, 8.125 steps -> 8.
        {"wide gap", {40, 2}, 50, 0, 8, false},
        // 20 and 50: 35, 4.375 -> 4.
        {"quiet key", {20, 0}, 30, 0, 4, false},
        // 40 and 52: 46, 5.75 -> 6.
        {"nearest step above", {40, 0}, 12, 0, 6, false},
        // 40 and 48: 44 is 5.5 steps: the higher.
        {"tie goes up", {40, 0}, 8, 0, 6, false},
        // 40 and 46: 43, 5.375 -> 5, though marker 40 is no higher than the rest.
        {"no whole step in the gap", {40, 0}, 6, 0, 5, false},
        // A glitch to 95 over a plateau at 90.
        {"glitch above the plateau", {40, 0}, 50, 55, std::nullopt, true},
        // A glitch to 90, the plateau itself: not above it.
        {"glitch at the plateau", {40, 0}, 50, 50, std::nullopt, true},
        // Glitch to 70: 70 and 90: 80 -> 10.
        {"glitch below the plateau", {40, 0}, 50, 30, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pass pass({c.key});
        pass.edges(1).idle(2);
        if (c.glitch) pass.glitch(0, c.glitch, 1, false);
        pass.idle(1).press({{0, c.rise}}, 1).idle(2);
        const TouchPassResult r = analyzeTouchPass(pass.rows());
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.keys[0].presses, 1);
        EXPECT_EQ(r.keys[0].suggestedThreshold, c.threshold);
        EXPECT_EQ(r.keys[0].overlap, c.overlap);
    }
}

TEST(TouchPassCsv, RowsOfEveryKind) {
    KeyTuning pressed;
    pressed.key = 9;
    pressed.baseline = 40.25;
    pressed.noisePp = 2;
    pressed.signal = 50.5;
    pressed.snr = 25.25;
    pressed.pass = true;
    pressed.presses = 3;
    pressed.touchSeen = true;
    pressed.falseTouches = 12;
    pressed.couplingMax = 0.123456;
    pressed.coupledKey = 8;
    pressed.suggestedThreshold = 8;
    KeyTuning flat = pressed;
    flat.noisePp = 0;
    flat.snr.reset();
    flat.signal = -1;
    flat.pass = false;
    flat.suggestedThreshold.reset();
    flat.overlap = true;
    flat.coupledKey = -1;
    flat.couplingMax = 0;
    EXPECT_EQ(touchPassCsvHeader(),
              "key,baseline,noise_pp,signal,snr,verdict,presses,touch_seen,false_touches,"
              "coupling_max,coupled_key,suggested_threshold");
    EXPECT_EQ(touchPassCsvRow(pressed),
              "K11,40.2500,2.0000,50.5000,25.2500,pass,3,1,12,0.1235,K10,8");
    EXPECT_EQ(touchPassCsvRow(flat), "K11,40.2500,0.0000,-1.0000,,fail,3,1,12,0.0000,,overlap");
}

// --- the recording's rows ----------------------------------------------------------------------

// The row rules every reader shares: the fast forms read exactly as from_chars reads them, and
// every other line is refused.
TEST(KeyValueRows, ParsesWhatFromCharsParsesAndRefusesTheRest) {
    struct Case {
        const char* line;
        bool ok;
        double seconds = 0;
        std::vector<std::uint32_t> values = {};
        std::uint16_t mask = 0;
    };
    const std::vector<Case> cases{
        {"1.234567,12,0,187,1", true, 1.234567, {12, 187}, 0b10},
        {"3599.999000,007,1,0,0", true, 3599.999, {7, 0}, 0b01},
        {"0.1,1,0,2,0", true, 0.1, {1, 2}, 0},
        {"12,1,0,2,0", true, 12, {1, 2}, 0},
        {"1e3,1,0,2,0", true, 1000, {1, 2}, 0},
        {"-0.5,1,0,2,0", true, -0.5, {1, 2}, 0},
        // More digits than a double holds exactly go the general way.
        {"0.1234567890123456789,1,0,2,0", true, 0.1234567890123456789, {1, 2}, 0},
        {"1.5,4294967295,0,2,01", true, 1.5, {4294967295u, 2}, 0b10},
        {"1.5,4294967296,0,2,0", false},
        {"1.5,12345678901,0,2,0", false},
        {"1.5,1,2,2,0", false},
        {"1.5,+1,0,2,0", false},
        {"1.5,-1,0,2,0", false},
        {"1.5, 1,0,2,0", false},
        {"1.5,1,0,2", false},
        {"1.5,1,0,2,0,", false},
        {"1.5,1,0,2,0,7,0", false},
        {"1.5,1,0,,0", false},
        {"1.5x,1,0,2,0", false},
        {"1.,1,0,2,0", true, 1, {1, 2}, 0},
        {".5,1,0,2,0", true, 0.5, {1, 2}, 0},
        {"", false},
        {",1,0,2,0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        double seconds = -7;
        std::vector<std::uint32_t> values(2, 99);
        std::uint16_t mask = 0xFFFF;
        ASSERT_EQ(parseKeyValueRow(c.line, seconds, values, mask), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(seconds, c.seconds);  // bit for bit
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(mask, c.mask);
    }
    // Every time the recorder writes, read back to the same double as the general parser.
    for (std::uint64_t micros = 0; micros < 4'000'000'000ULL; micros += 999'983) {
        const std::string text = keyValueCsvRow(static_cast<double>(micros) / 1e6, {}, 0);
        double fast = 0;
        std::uint16_t mask = 0;
        ASSERT_TRUE(parseKeyValueRow(text, fast, {}, mask)) << text;
        double general = 0;
        std::from_chars(text.data(), text.data() + text.size(), general);
        ASSERT_EQ(fast, general) << text;
    }
    EXPECT_EQ(keyValueHeaderKeys("time_s,K00,K00_touch,K01,K01_touch"), 2);
    EXPECT_EQ(keyValueHeaderKeys("time_s"), 0);
    EXPECT_FALSE(keyValueHeaderKeys("time_s,K01,K01_touch"));
    EXPECT_FALSE(keyValueHeaderKeys("time_s,K00"));
    EXPECT_FALSE(keyValueHeaderKeys(keyValueCsvHeader(17)));
}

// Rows that span two of the reader's blocks come through whole, in order, and none is lost:
// a recording several blocks long read back against what was written.
TEST(KeyValueRows, ALongRecordingReadsBackRowForRow) {
    TempDir dir;
    const auto path = dir.path() / "long.csv";
    const auto valuesOf = [](std::size_t r) {
        std::vector<std::uint32_t> values(16);
        for (std::size_t k = 0; k < 16; ++k)
            values[k] = static_cast<std::uint32_t>((r * 7 + k * 13) % 199 + 1);
        return values;
    };
    constexpr std::size_t rowCount = 30'000;  // about 3 MB
    {
        std::string error;
        KeyValueRecordingWriter writer(openRecordingFile(path, error), 16);
        for (std::size_t r = 0; r < rowCount; ++r)
            writer.writeRow(static_cast<double>(r) / 1000, valuesOf(r),
                            static_cast<std::uint16_t>(r * 2654435761U));
        ASSERT_EQ(writer.finish(), "");
    }
    ASSERT_GT(std::filesystem::file_size(path), 2 * RegularFileLines::blockBytes);
    const TouchPassRecording read = readTouchPassRecording(path);
    ASSERT_EQ(read.read.problem, RecordingReadResult::Problem::none);
    EXPECT_EQ(read.read.skippedRows, 0u);
    ASSERT_EQ(read.rows.size(), rowCount);
    std::size_t wrong = 0;
    for (std::size_t r = 0; r < rowCount; ++r) {
        const std::vector<std::uint32_t> values = valuesOf(r);
        bool same = read.rows.seconds(r) == static_cast<double>(r) / 1000 &&
                    read.rows.touchMask(r) == static_cast<std::uint16_t>(r * 2654435761U);
        for (int k = 0; k < 16; ++k)
            same = same && read.rows.value(r, k) == values[static_cast<std::size_t>(k)];
        wrong += same ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0u);
}

// --- the command ------------------------------------------------------------------------------

std::filesystem::path writeRecording(const TempDir& dir, const char* name,
                                     const std::string& text) {
    const auto path = dir.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

Pass twoKeyPass() {
    return Pass({{40, 1}, {60, 0}})
        .idle(3)
        .press({{0, 50}, {1, 10, false}}, 1)
        .idle(1)
        .press({{1, 30}}, 1)
        .idle(2);
}

TEST(TuneCommand, SkipsAndCountsMalformedRowsAndGivesTheSameTable) {
    TempDir dir;
    const Pass pass = twoKeyPass();
    std::string text = pass.csv();
    // A value missing, a line cut short, a touch bit of 2, a word: four rows skipped; an empty
    // line is no row.
    const std::size_t middle = text.find("\r\n", text.size() / 2) + 2;
    text.insert(middle, "4.000000,40,0,,0\r\n4.01,40\r\n\r\n4.02,40,2,60,0\r\nnoise\r\n");
    const auto path = writeRecording(dir, "pass.csv", text);

    std::ostringstream out;
    const TuneOutcome outcome = runTune({path.string(), {}, defaultMinSnr, ""}, out);
    ASSERT_FALSE(outcome.problem);
    EXPECT_EQ(outcome.skippedRows, 4u);
    EXPECT_EQ(out.str(), touchPassCsv(analyzeTouchPass(pass.rows())));

    const TouchPassRecording read = readTouchPassRecording(path);
    EXPECT_EQ(read.read.rows, pass.size());
    EXPECT_EQ(read.rows.size(), pass.size());
    EXPECT_EQ(read.rows.keyCount(), 2);
}

TEST(TuneCommand, OutputFileHoldsTheBytesOfStandardOutput) {
    TempDir dir;
    const auto path = writeRecording(dir, "pass.csv", twoKeyPass().csv());
    std::ostringstream shown;
    ASSERT_FALSE(runTune({path.string(), {}, 3, ""}, shown).problem);
    std::ostringstream nothing;
    const auto output = dir.path() / "table.csv";
    ASSERT_FALSE(runTune({path.string(), {}, 3, output.string()}, nothing).problem);
    EXPECT_EQ(nothing.str(), "");
    std::ifstream file(output, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(written, shown.str());
    EXPECT_NE(written.find("\nK00,"), std::string::npos);
}

TEST(TuneCommand, ProblemsOfTheFileAndOfTheWords) {
    TempDir dir;
    using P = TuneProblem::Kind;
    const auto pass = writeRecording(dir, "pass.csv", twoKeyPass().csv()).string();
    const auto quiet = writeRecording(dir, "quiet.csv", Pass({{40, 1}}).idle(3).csv()).string();
    const auto empty = writeRecording(dir, "empty.csv", "").string();
    const auto other = writeRecording(dir, "other.csv", "channel,baseline\r\n").string();
    const auto missing = (dir.path() / "none.csv").string();
    struct Case {
        std::vector<std::string> words;
        P kind;
    };
    const std::vector<Case> cases{
        {{missing}, P::unreadableFile},
        {{dir.path().string()}, P::unreadableFile},
        {{empty}, P::emptyFile},
        {{other}, P::notARecording},
        {{quiet}, P::noPress},
        {{pass, "--idle", "50:60"}, P::noIdleSpan},
        {{pass, "--output", pass}, P::outputIsInput},
        {{pass, "--output", (dir.path() / "no-dir" / "x.csv").string()}, P::unwritableOutput},
        {{pass, "--idle", "2:1"}, P::idleExpected},
        {{pass, "--idle", "1-2"}, P::idleExpected},
        {{pass, "--idle", "nan:2"}, P::idleExpected},
        {{pass, "--idle"}, P::idleExpected},
        {{pass, "--min-snr", "-1"}, P::minSnrExpected},
        {{pass, "--output"}, P::outputExpected},
        {{pass, "--fast"}, P::unknownOption},
        {{pass, pass}, P::unexpectedArgument},
        {{"--min-snr", "3"}, P::missingRecording},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& w : c.words) shown += w + " ";
        SCOPED_TRACE(shown);
        const auto parsed = parseTuneArguments(c.words);
        std::optional<TuneProblem> problem;
        std::ostringstream out;
        if (const auto* request = std::get_if<TuneRequest>(&parsed))
            problem = runTune(*request, out).problem;
        else
            problem = std::get<TuneProblem>(parsed);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->kind, c.kind);
        EXPECT_EQ(problem->isUsage(), c.kind <= P::missingRecording);
        EXPECT_EQ(out.str(), "");
    }
    // The recording is still there after the refused --output.
    EXPECT_TRUE(std::filesystem::file_size(os::pathFromUtf8(pass)) > 0);
    const auto parsed = parseTuneArguments({pass, "--idle", "0.5:2.75", "--min-snr", "7.5"});
    const auto* request = std::get_if<TuneRequest>(&parsed);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->idle, (std::pair{0.5, 2.75}));
    EXPECT_EQ(request->minSnr, 7.5);
}

}  // namespace
}  // namespace quor
