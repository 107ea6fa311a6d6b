// The virtual kit driven by a board description: the default panel streams what it always
// streamed, and a board's idle values, noise, presses, coupling and faults show in the reports
// as the tool would read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/virtualkit/vkit_test_support.h"
#include "virtualkit/board_file.h"
#include "virtualkit/virtual_kit.h"

namespace quor::virtualkit {
namespace {

using test::Bytes;

// at() converts seconds to a scan count with this, so t = 2.8 means 280 steps.
constexpr double scanSeconds = 0.01;  // one report at the default 100 a second

// FNV-1a over every byte of every report.
void mix(std::uint64_t& hash, const Bytes& bytes) {
    // Every byte is folded in, in order, so any changed, added, dropped or reordered report byte
    // changes the final value.
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
}

// The default options' stream, pad-capacitance answers included, recorded from the kit as it was
// before panels came from a board description.
TEST(DefaultBoard, StreamIsByteForByteTheOneBeforeBoards) {
    // A chip code and the hash its 600-step stream must give.
    struct Case {
        std::uint8_t chipCode;
        std::uint64_t fingerprint;
    };
    for (const Case c : {Case{1, 0x7248580e244df855ull}, Case{2, 0x37a4a0cf8c8c8937ull},
                         Case{4, 0x68dc843310e17b85ull}}) {
        SCOPED_TRACE(static_cast<int>(c.chipCode));
        // Streaming is off so the kit moves only when step() is called, and each call is one scan.
        VirtualKit::Options o;
        o.streaming = false;
        o.chipCode = c.chipCode;
        VirtualKit kit(o);
        // Two handles on the same kit path: writer sends command frames and reader collects
        // reports.
        const auto writer = kit.open(kit.kitPath(), false);
        const auto reader = kit.open(kit.kitPath(), true);
        // FNV-1a's standard offset basis, to match the recorded fingerprints.
        std::uint64_t hash = 1469598103934665603ull;
        for (int i = 0; i < 600; ++i) {
            // Steps 50, 150, ..., 550 each send command 0xB6, six in all; each frame must be
            // accepted whole as 65 bytes.
            if (i % 100 == 50) {
                const auto f = test::commandFrame(c.chipCode, 0xB6);
                ASSERT_EQ(writer->write(f.data(), f.size()), 65);
            }
            kit.step();
            // Reports are drained after every step, so the hash sees them in the order they were
            // produced.
            for (const Bytes& r : test::readAll(reader)) mix(hash, r);
        }
        EXPECT_EQ(hash, c.fingerprint);
    }
}

// A board file's text with every key quiet and exact (no noise, no coupling) unless told.
std::string quietBoard(const std::map<std::string, std::string>& keys, const std::string& rest) {
    // Every slot gets idle 10, noise 0 and signal 100, followed by the caller's extra fields. A
    // later field wins, as the tests show: K05 with "signal": 90 reads 10 + 90 = 100. The empty
    // coupling replaces the default leak, so quiet keys couple into nothing; it is left out when
    // the extra text brings its own coupling, so that field is not written twice.
    std::string text = "{\"keys\": {";
    for (int k = 0; k < keySlots; ++k) {
        const std::string name = channelName(k);
        const auto given = keys.find(name);
        const std::string extra = given != keys.end() ? given->second : "";
        text += (k ? ", \"" : "\"") + name + "\": {\"idle\": 10, \"noise_pp\": 0, \"signal\": 100" +
                (extra.find("coupling") == std::string::npos ? ", \"coupling\": {}" : "") +
                (extra.empty() ? "" : ", " + extra) + "}";
    }
    // rest is spliced in as further top-level fields beside "keys", such as presses or press_each.
    text += "}" + (rest.empty() ? "" : ", " + rest) + "}";
    return text;
}

BoardDescription board(const std::string& text) {
    // A parse failure is recorded against the test, and the default board is returned so the test
    // can still run to the end.
    const BoardResult result = parseBoard(text);
    EXPECT_TRUE(result.board) << result.error;
    return result.board ? *result.board : defaultBoard();
}

// Key values by slot and a touch mask holding one bit per slot, taken from one scan report.
struct Scan {
    std::array<unsigned, keySlots> values{};
    unsigned touchMask = 0;
};

// A 16-key kit in manual mode on a board; time moves a scan a step.
class BoardKit : public ::testing::Test {
  protected:
    // Each call builds a fresh kit and resets scans, so at() counts time from this power-on.
    void start(const BoardDescription& b, std::uint8_t chipCode = 2) {
        VirtualKit::Options o;
        o.streaming = false;
        o.chipCode = chipCode;
        o.board = b;
        kit = std::make_unique<VirtualKit>(o);
        writer = kit->open(kit->kitPath(), false);
        reader = kit->open(kit->kitPath(), true);
        scans = 0;
    }

    // Runs one step and decodes reports marked 0x5A at byte 4: key words from byte 7, two bytes
    // per slot, and the touch mask at byte 57. The last such report wins; with none, the scan is
    // all zeros.
    Scan next() {
        kit->step();
        ++scans;
        Scan s;
        for (const Bytes& r : test::readAll(reader)) {
            if (r[4] != 0x5A) continue;
            for (std::size_t k = 0; k < keySlots; ++k) s.values[k] = test::word(r, 7 + 2 * k);
            s.touchMask = test::word(r, 57);
        }
        return s;
    }

    // The scan at synthetic time t (seconds from power-on), later than the last one.
    Scan at(double t) {
        // For t = 2.8, index = 280: next() runs until 280 steps are done, then one more, whose
        // scan is returned. Afterwards scans is 281, so asking again for 2.8 or earlier fails.
        const auto index = static_cast<long long>(std::lround(t / scanSeconds));
        EXPECT_GE(index, scans) << "time runs forward only";
        while (scans < index) next();
        return next();
    }

    std::vector<double> padPicofarads() {
        // Sends command 0xB6 without stepping and reads the reply straight away. Each word w
        // becomes (2^(1/w) - 1) * 10000 * sensitivity, so a smaller word means a larger pad. Other
        // queued reports are drained and dropped along the way.
        const auto f = test::commandFrame(kit->chipCode(), 0xB6);
        writer->write(f.data(), f.size());
        std::vector<double> pf;
        for (const Bytes& r : test::readAll(reader)) {
            if (r[4] != 0xB6) continue;
            const int sensitivity = kit->chipRegister(0x20);
            for (std::size_t k = 0; k < keySlots; ++k)
                pf.push_back((std::pow(2.0, 1.0 / test::word(r, 7 + 2 * k)) - 1.0) * 10000.0 *
                             sensitivity);
        }
        return pf;
    }

    std::unique_ptr<VirtualKit> kit;
    hid::DevicePtr writer, reader;
    long long scans = 0;
};

TEST_F(BoardKit, IdleMeanAndPeakToPeakFollowTheFile) {
    struct Case {
        int key;
        int idle;
        int noisePp;
    };
    // Keys 0, 1, 2, 9 and 15 get their own idle and noise; key 3 stays quiet and is checked at the
    // end.
    const Case cases[] = {{0, 20, 0}, {1, 30, 10}, {2, 7, 3}, {9, 150, 199}, {15, 3, 4}};
    std::map<std::string, std::string> keys;
    for (const Case& c : cases) {
        keys[channelName(c.key)] =
            "\"idle\": " + std::to_string(c.idle) + ", \"noise_pp\": " + std::to_string(c.noisePp);
    }
    start(board(quietBoard(keys, "")));
    constexpr int count = 4000;
    std::array<double, keySlots> sum{};
    std::array<unsigned, keySlots> low{}, high{};
    // Starting low at the largest 16-bit value lets the first sample set the minimum.
    low.fill(65535);
    for (int i = 0; i < count; ++i) {
        const Scan s = next();
        for (std::size_t k = 0; k < keySlots; ++k) {
            sum[k] += s.values[k];
            low[k] = std::min(low[k], s.values[k]);
            high[k] = std::max(high[k], s.values[k]);
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(channelName(c.key));
        const auto k = static_cast<std::size_t>(c.key);
        // Over 4000 scans, the jitter must reach both ends of its range exactly.
        EXPECT_EQ(static_cast<int>(high[k] - low[k]), c.noisePp);
        // Uniform integer jitter: the mean is within half a unit of idle, plus sampling error.
        const double spread = (c.noisePp + 1) / std::sqrt(12.0) / std::sqrt(double(count));
        // For noise 199: spread = 200 / 3.46 / 63.2, about 0.91, so the mean may miss idle by
        // about 4.15.
        EXPECT_NEAR(sum[k] / count, c.idle, 0.5 + 4 * spread);
    }
    EXPECT_EQ(low[3], 10u);
    EXPECT_EQ(high[3], 10u) << "keys the board keeps quiet stay exact";
}

TEST_F(BoardKit, PressScriptRaisesExactlyThatKeyByItsSignalAtTheGivenTimes) {
    // K05 reads 10 + 90 = 100 from 1.0 to 3.0 s; K14, slot 12, reads 10 + 60 = 70 from 2.5 to 3.5
    // s. At 0.98 s neither has started, and by 3.6 s both are over.
    start(board(quietBoard({{"K05", "\"signal\": 90"}, {"K14", "\"signal\": 60"}},
                           R"("presses": [{"key": "K05", "at": 1.0, "for": 2.0},
                                          {"key": "K14", "at": 2.5, "for": 1.0}])")));
    struct Moment {
        double t;
        std::map<int, unsigned> raised;  // keys above idle 10, with their value
    };
    const Moment moments[] = {
        {0.5, {}},         {0.98, {}}, {2.0, {{5, 100}}}, {2.8, {{5, 100}, {12, 70}}},
        {3.2, {{12, 70}}}, {3.6, {}},  {10.0, {}},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.t);
        const Scan s = at(m.t);
        unsigned mask = 0;
        for (int k = 0; k < keySlots; ++k) {
            const auto it = m.raised.find(k);
            EXPECT_EQ(s.values[static_cast<std::size_t>(k)],
                      it == m.raised.end() ? 10u : it->second)
                << channelName(k);
            // Only the keys listed as raised are expected to show as touched.
            if (it != m.raised.end()) mask |= 1u << k;
        }
        EXPECT_EQ(s.touchMask, mask) << "threshold 4 touches above 32";
    }
}

TEST_F(BoardKit, APressRisesAndFallsInsteadOfJumping) {
    start(board(quietBoard({}, R"("presses": [{"key": "K00", "at": 1.0, "for": 1.0}])")));
    // Full strength is 10 + 100 = 110 at mid-press. At 1.05 s the key is still rising, at 1.95 s
    // it is already falling inside the press, and by 2.02 s it is back at idle.
    const unsigned rising = at(1.05).values[0];
    const unsigned full = at(1.5).values[0];
    const unsigned falling = at(1.95).values[0];
    EXPECT_EQ(full, 110u);
    EXPECT_GT(rising, 10u);
    EXPECT_LT(rising, 110u);
    EXPECT_GT(falling, 10u);
    EXPECT_LT(falling, 110u);
    EXPECT_EQ(at(2.02).values[0], 10u);
}

TEST_F(BoardKit, CouplingShowsOnTheNamedNeighboursOnly) {
    start(board(quietBoard({{"K00", R"("coupling": {"K01": 0.2, "K07": 0.5})"}},
                           R"("presses": [{"key": "K00", "at": 1.0, "for": 1.0}])")));
    // K00 pressed gives 110; K01 gets 0.2 * 100 = 20 over idle (30), and K07 gets 0.5 * 100 = 50
    // (60), so the touch mask is bits 0 and 7.
    const Scan s = at(1.5);
    EXPECT_EQ(s.values[0], 110u);
    EXPECT_EQ(s.values[1], 30u);
    EXPECT_EQ(s.values[7], 60u);
    for (std::size_t k : {2, 6, 8, 15}) EXPECT_EQ(s.values[k], 10u) << k;
    EXPECT_EQ(s.touchMask, 0x81u) << "half the signal is still a touch; a fifth is not";
}

TEST_F(BoardKit, SensitivityScalesSignalAndCoupling) {
    start(board(quietBoard({{"K00", R"("coupling": {"K01": 0.2})"}},
                           R"("presses": [{"key": "K00", "at": 1.0, "for": 1.0}])")));
    kit->setChipRegister(0x20, 7);  // gain (7 + 3) / 5 = 2
    const Scan s = at(1.5);
    // Gain 2 scales the signal and the coupled share but not idle: 10 + 2 * 100 = 210, and 10 + 2
    // * 0.2 * 100 = 50.
    EXPECT_EQ(s.values[0], 210u);
    EXPECT_EQ(s.values[1], 50u);
}

TEST_F(BoardKit, OpenPadNeitherRisesNorCouplesAndMeasuresAlmostNothing) {
    start(board(quietBoard({{"K02", R"("coupling": {"K03": 0.5})"},
                            {"K03", R"("fault": "open", "coupling": {"K04": 0.5})"}},
                           R"("presses": [{"key": "K03", "at": 1.0, "for": 1.0},
                                          {"key": "K02", "at": 3.0, "for": 1.0}])")));
    // Pressing the open K03 leaves it and its coupling target K04 at idle. Pressing K02 at 3.0 s
    // raises K02 but not K03. The measured capacitances then show K03 at no more than 0.3 while
    // sound K02 stays above 5.
    const Scan ownPress = at(1.5);
    EXPECT_EQ(ownPress.values[3], 10u);
    EXPECT_EQ(ownPress.values[4], 10u) << "an open pad couples into nothing";
    EXPECT_EQ(ownPress.touchMask, 0u);
    const Scan neighbourPress = at(3.5);
    EXPECT_EQ(neighbourPress.values[2], 110u);
    EXPECT_EQ(neighbourPress.values[3], 10u) << "nothing couples into an open pad";
    const std::vector<double> pf = padPicofarads();
    ASSERT_EQ(pf.size(), 16u);
    EXPECT_LE(pf[3], 0.3);
    EXPECT_GT(pf[2], 5.0);
}

TEST_F(BoardKit, ShortedPadIsPinnedAtIdleAndFarAboveItsNeighbours) {
    start(board(quietBoard(
        {{"K05", R"("fault": "short", "idle": 25, "noise_pp": 8, "coupling": {"K06": 0.5})"},
         {"K04", R"("coupling": {"K05": 0.5})"}},
        R"("presses": [{"key": "K05", "at": 0.5, "for": 1.0},
                                          {"key": "K04", "at": 2.0, "for": 1.0}])")));
    // 300 scans cover 0 to 2.99 s, including K05's own press and K04's press from 2.0 s; K05 stays
    // at its idle of 25 despite noise 8, and its coupling into K06 never shows.
    for (int i = 0; i < 300; ++i) {
        const Scan s = next();
        ASSERT_EQ(s.values[5], 25u) << "scan " << i;
        ASSERT_EQ(s.values[6], 10u) << "a short couples into nothing; scan " << i;
    }
    const std::vector<double> pf = padPicofarads();
    ASSERT_EQ(pf.size(), 16u);
    for (std::size_t k = 0; k < 16; ++k) {
        if (k != 5) {
            EXPECT_GE(pf[5], 10 * pf[k]) << k;
        }
    }
}

TEST_F(BoardKit, StuckTouchKeyIsTouchedWithNobodyTouching) {
    // Bit 6 is set on every scan although the value of 5 is below any touch level.
    start(board(quietBoard({{"K06", R"("fault": "stuck_touch", "idle": 5)"}}, "")));
    for (int i = 0; i < 50; ++i) {
        const Scan s = next();
        ASSERT_EQ(s.touchMask, 1u << 6) << "scan " << i;
        ASSERT_EQ(s.values[6], 5u);
    }
    // A key the chip does not scan reports no touch, stuck or not.
    kit->setChipRegister(0x23, 1u << 6);
    EXPECT_EQ(next().touchMask, 0u);
}

TEST_F(BoardKit, StuckTouchShowsInTheTouchMaskReportsOfR5Chips) {
    // Chip code 4 sends reports marked 0x58 carrying a touch mask word at byte 7; the last such
    // report must show only bit 2.
    start(board(quietBoard({{"K02", R"("fault": "stuck_touch")"}}, "")), 4);
    kit->step();
    bool reported = false;
    for (const Bytes& r : test::readAll(reader))
        if (r[4] == 0x58) reported = test::word(r, 7) == (1u << 2);
    EXPECT_TRUE(reported);
}

TEST_F(BoardKit, PressEachVisitsOnlyTheEnabledKeysInTurnOnce) {
    // The key order is 1.0 s idle, then for each enabled key 0.5 s pressed and 0.25 s gap, giving
    // a 0.75 s period.
    start(board(quietBoard({}, R"("press_each": {"idle": 1.0, "press": 0.5, "gap": 0.25})")));
    kit->setChipRegister(0x23, 0x06);  // K01 and K02 off
    kit->setChipRegister(0x24, 0x80);  // K17 off
    std::vector<int> enabled;
    // 16 slots minus K01, K02 and K17 leaves 13 enabled keys.
    for (int k = 0; k < keySlots; ++k)
        if (k != 1 && k != 2 && k != 15) enabled.push_back(k);

    const auto pressed = [](const Scan& s) {
        std::vector<int> keys;
        for (int k = 0; k < keySlots; ++k)
            if (s.values[static_cast<std::size_t>(k)] > 10) keys.push_back(k);
        return keys;
    };
    EXPECT_TRUE(pressed(at(0.9)).empty()) << "idle first";
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        SCOPED_TRACE(i);
        // The i-th key is pressed from 1.0 + 0.75i s; +0.25 lands mid-press and +0.6 lands in the
        // gap.
        const double start = 1.0 + 0.75 * static_cast<double>(i);
        EXPECT_EQ(pressed(at(start + 0.25)), std::vector<int>{enabled[i]});
        EXPECT_TRUE(pressed(at(start + 0.6)).empty()) << "the gap";
    }
    // 1.0 + 0.75 * 13 = 10.75 s, the end of the round; nothing is pressed after it, even at 30 s.
    EXPECT_TRUE(pressed(at(1.0 + 0.75 * 13 + 0.25)).empty()) << "once round";
    EXPECT_TRUE(pressed(at(30.0)).empty());
}

TEST_F(BoardKit, NoFingerInTheFileMeansNobodyTouches) {
    // Neither presses nor press_each is given, so the finger is nobody and the default panel's
    // idle and noise must stay at 10 or below for all 500 scans.
    start(board(R"({"keys": {"K00": {"noise_pp": 0}}})"));
    for (int i = 0; i < 500; ++i) {
        const Scan s = next();
        ASSERT_EQ(s.touchMask, 0u) << "scan " << i;
        for (std::size_t k = 0; k < keySlots; ++k)
            ASSERT_LE(s.values[k], 10u) << "idle and noise only: key " << k << ", scan " << i;
    }
}

TEST_F(BoardKit, PinnedValuesAndTheFingerSwitchStillRuleABoard) {
    start(board(quietBoard({}, R"("presses": [{"key": "K00", "at": 0, "for": 100}])")));
    // setKeyValue pins K01 at 77 over the board's idle. Turning the finger off takes K00 from 110
    // back to idle by the next sample, although its scripted press runs to 100 s.
    kit->setKeyValue(1, 77);
    EXPECT_EQ(at(1.0).values[1], 77u);
    EXPECT_EQ(at(1.1).values[0], 110u);
    kit->setFingerEnabled(false);
    EXPECT_EQ(at(1.2).values[0], 10u);
}

}  // namespace
}  // namespace quor::virtualkit
