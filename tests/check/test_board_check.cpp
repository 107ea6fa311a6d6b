/*
 * Tests the board check end to end: per-key limits are learnt from a good board's measurements,
 * written as JSON and parsed back (hand-edited and refused files included), then used to check
 * boards, whose results are reported as CSV, a one-line summary and JUnit XML. Most tests build
 * keys with goodKey, spoil one field of one key and compare the outcome. Key names in files and
 * reports are the key number in octal, so key 8 is "K10" and key 15 is "K17".
 */
#include <gtest/gtest.h>

#include <regex>

#include "check/core/board_check.h"
#include "check/core/board_limits.h"

namespace quor {
namespace {

// A key whose 300 idle rows never touch and whose idle readings stay between 4 and 8 around a mean
// of 6, so its peak-to-peak noise is 4; tests change one field to make a single fault.
KeyMeasurement goodKey(int key, double padPf = 12.0) {
    KeyMeasurement m;
    m.key = key;
    m.rows = 300;
    m.idleMean = 6.0;
    m.idleMin = 4.0;
    m.idleMax = 8.0;
    m.touchRows = 0;
    m.padPf = padPf;
    return m;
}

// Counts overlapping matches too, because each search restarts one byte after the last hit.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(LearnLimits, WidensTheGoodBoardByItsNoiseAndTheTolerance) {
    KeyMeasurement quiet = goodKey(9, 10.0);
    quiet.idleMin = quiet.idleMax = 6.0;  // no noise at all: the noise limit keeps its floor
    quiet.padPf.reset();                  // not measured: no pad check is learnt
    // The third argument is the pad tolerance in percent: 12 ± 1.2 gives 10.8..13.2 for key 0.
    const BoardLimits limits = learnLimits("QuorK3B", {goodKey(0, 12.0), quiet}, 10.0);

    EXPECT_EQ(limits.model, "QuorK3B");
    ASSERT_EQ(limits.keys.size(), 2u);
    const KeyLimits& k0 = limits.keys.at(0);
    // Idle mean widening traced: 4 - 4 = 0 and 8 + 4 = 12.
    EXPECT_EQ(k0.idleMean, (LimitRange{0.0, 12.0}));  // 4..8 widened by pp 4
    EXPECT_EQ(k0.noisePp, (LimitRange{0.0, 8.0}));    // twice the measured
    EXPECT_EQ(k0.padPf, (LimitRange{10.8, 13.2}));    // +/- 10 %
    EXPECT_TRUE(k0.touchNever);
    const KeyLimits& k9 = limits.keys.at(9);
    EXPECT_EQ(k9.noisePp, (LimitRange{0.0, 2.0}));
    EXPECT_EQ(k9.idleMean, (LimitRange{6.0, 6.0}));
    EXPECT_FALSE(k9.padPf.has_value());
}

TEST(LimitsFile, WrittenLimitsReadBackEqual) {
    // No tolerance is passed here, so the default is used; the 12.345678 pad checks that written
    // numbers keep enough digits to read back equal.
    const BoardLimits learnt = learnLimits("QuorK3A", {goodKey(0, 12.345678), goodKey(15)});
    const std::string text = limitsJson(learnt);
    const auto parsed = parseLimits(text);
    ASSERT_TRUE(std::holds_alternative<BoardLimits>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<BoardLimits>(parsed), learnt);
    // Key 15 is written in octal as K17.
    EXPECT_NE(text.find("\"K17\""), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST(LimitsFile, HandEditedFileWithMissingChecksIsRead) {
    // K12 is octal for key 10; the unknown "note" field is ignored, and checks left out stay
    // unset, with touch_never false.
    const auto parsed =
        parseLimits(R"({"keys": {"K01": {"pad_pf": [1, 2.5]}, "K12": {}}, "note": "ours"})");
    ASSERT_TRUE(std::holds_alternative<BoardLimits>(parsed)) << std::get<std::string>(parsed);
    const BoardLimits& limits = std::get<BoardLimits>(parsed);
    EXPECT_EQ(limits.keys.at(1).padPf, (LimitRange{1.0, 2.5}));
    EXPECT_FALSE(limits.keys.at(1).idleMean.has_value());
    EXPECT_FALSE(limits.keys.at(10).touchNever);
}

TEST(LimitsFile, RefusesWithTheFieldNamed) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{\"keys\": {", "not JSON: syntax error at byte 11"},
        {R"({"keys": {"K00": {"pad_pf": [1, 1e999]}}})", "not JSON: a number out of range"},
        {"[1, 2]", "the file must hold a JSON object"},
        {"{}", "keys: missing"},
        {R"({"keys": [1]})", "keys: must be an object"},
        {R"({"model": 3, "keys": {}})", "model: must be a model name"},
        {R"({"keys": {"K18": {}}})", "keys.K18: no such key"},
        {R"({"keys": {"K\n0": {}}})", "keys.K\\x0a0: no such key"},
        {R"({"keys": {"K00": 5}})", "keys.K00: must be an object"},
        {R"({"keys": {"K03": {"pad_pf": [3, 1]}}})",
         "keys.K03.pad_pf: must be [low, high] with low <= high"},
        {R"({"keys": {"K03": {"noise_pp": [1]}}})",
         "keys.K03.noise_pp: must be [low, high] with low <= high"},
        {R"({"keys": {"K03": {"idle_mean": ["1", 2]}}})",
         "keys.K03.idle_mean: must be [low, high] with low <= high"},
        {R"({"keys": {"K03": {"touch_never": "yes"}}})",
         "keys.K03.touch_never: must be true or false"},
    };
    // Each refusal is the string alternative, naming the field's path; a control byte in a key
    // name is shown as \x0a.
    for (const auto& c : cases) {
        const auto parsed = parseLimits(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        EXPECT_EQ(std::get<std::string>(parsed), c.error) << c.text;
    }
}

// A good board's limits against boards that each have one fault.
TEST(CheckBoard, FailsExactlyTheFaultyKeyAndCheck) {
    // Three identical good keys; each case below spoils only key 1, so any other failing key is an
    // error.
    const BoardLimits limits = learnLimits("QuorK3A", {goodKey(0), goodKey(1), goodKey(2)});
    const struct {
        const char* name;
        void (*spoil)(KeyMeasurement&);
        const char* failed;  // "" for a pass
    } cases[] = {
        {"good", [](KeyMeasurement&) {}, ""},
        {"open pad", [](KeyMeasurement& m) { m.padPf = 0.2; }, "pad_pf"},
        {"shorted pad", [](KeyMeasurement& m) { m.padPf = 150.0; }, "pad_pf"},
        {"pad not measured", [](KeyMeasurement& m) { m.padPf.reset(); }, "pad_pf"},
        {"noisy key",
         [](KeyMeasurement& m) {
             // Peak-to-peak 9 exceeds the learnt 0..8, while the mean of 6 stays inside 0..12.
             m.idleMin = 2.0;
             m.idleMax = 11.0;
         },
         "noise_pp"},
        {"stuck touch bit", [](KeyMeasurement& m) { m.touchRows = 1; }, "touch"},
        {"idle moved",
         [](KeyMeasurement& m) {
             // The mean of 30 leaves 0..12, while the noise of 4 stays inside 0..8.
             m.idleMean = 30.0;
             m.idleMin = 28.0;
             m.idleMax = 32.0;
         },
         "idle_mean"},
    };
    for (const auto& c : cases) {
        std::vector<KeyMeasurement> board{goodKey(0), goodKey(1), goodKey(2)};
        c.spoil(board[1]);
        const BoardCheck check = checkBoard(board, limits);
        // Three keys times four checks: touch, pad_pf, noise_pp and idle_mean.
        EXPECT_EQ(check.rows.size(), 12u) << c.name;
        std::string failed;
        for (const CheckRow& row : check.rows) {
            if (row.pass) continue;
            EXPECT_EQ(row.key, 1) << c.name;
            // Failed check names are joined, so a case that failed two checks would not equal its
            // single expected name.
            failed += row.check;
        }
        EXPECT_EQ(failed, c.failed) << c.name;
        EXPECT_EQ(check.pass(), failed.empty()) << c.name;
    }
}

// Key 4 gets no check rows, so no row fails, yet the board still fails.
TEST(CheckBoard, AKeyWithoutLimitsFailsTheBoard) {
    const BoardLimits limits = learnLimits("QuorK3A", {goodKey(0)});
    const BoardCheck check = checkBoard({goodKey(0), goodKey(4)}, limits);
    EXPECT_EQ(check.keysWithoutLimits, std::vector<int>{4});
    EXPECT_EQ(check.failures(), 0u);
    EXPECT_FALSE(check.pass());
    EXPECT_EQ(boardCheckSummary(check), "FAIL: no limits for K04");
}

TEST(CheckReports, CsvAndSummaryOfAFailedPad) {
    // Hand-set limits: key 0 has pad and touch checks, key 8 a pad check only, so there are three
    // rows and no noise or idle rows.
    BoardLimits limits;
    limits.keys[0].padPf = LimitRange{10.0, 14.0};
    limits.keys[0].touchNever = true;
    limits.keys[8].padPf = LimitRange{10.0, 14.0};
    KeyMeasurement open = goodKey(8, 0.25);
    const BoardCheck check = checkBoard({goodKey(0), open}, limits);
    EXPECT_EQ(boardCheckCsv(check),
              "key,check,value,low,high,result\n"
              "K00,touch,0.0000,0.0000,0.0000,pass\n"
              "K00,pad_pf,12.0000,10.0000,14.0000,pass\n"
              "K10,pad_pf,0.2500,10.0000,14.0000,fail\n");
    EXPECT_EQ(boardCheckSummary(check), "FAIL: 1 of 3 checks on 2 keys: K10 pad_pf");
    // With key 8 not measured, only key 0's two rows remain.
    EXPECT_EQ(boardCheckSummary(checkBoard({goodKey(0)}, limits)), "PASS: 2 checks on 1 keys");
}

TEST(CheckReports, JUnitHasASuiteACasePerCheckAndAFailurePerFailedCheck) {
    // Two keys times four checks give eight test cases; key 1 fails touch (7 rows against 0..0)
    // and pad_pf (not measured), which gives two failures.
    const BoardLimits limits = learnLimits("QuorK3A", {goodKey(0), goodKey(1)});
    std::vector<KeyMeasurement> board{goodKey(0), goodKey(1)};
    board[1].touchRows = 7;
    board[1].padPf.reset();
    const std::string xml =
        boardCheckJUnit(checkBoard(board, limits), "board <SN&1>", 3.5, "2026-12-13T21:00:00");

    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_EQ(count(xml, "<testsuites "), 1u);
    EXPECT_EQ(count(xml, "<testsuite "), 1u);
    EXPECT_EQ(count(xml, "<testcase "), 8u);
    EXPECT_EQ(count(xml, "<failure "), 2u);
    EXPECT_EQ(count(xml, "</testcase>"), 2u);  // only the failed cases have a body
    // The suite name passed in is escaped in the attribute.
    EXPECT_NE(xml.find("name=\"board &lt;SN&amp;1&gt;\" tests=\"8\" failures=\"2\""),
              std::string::npos);
    EXPECT_NE(xml.find("message=\"K01 touch 7.0000 outside 0.0000..0.0000\""), std::string::npos);
    EXPECT_NE(xml.find("message=\"K01 pad_pf not measured outside"), std::string::npos);
    // Nothing but the escaped forms of the five special characters.
    EXPECT_FALSE(std::regex_search(xml, std::regex("&(?!amp;|lt;|gt;|quot;|apos;)")));
}

}  // namespace
}  // namespace quor
