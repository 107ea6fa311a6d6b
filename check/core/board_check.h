#pragma once
// A built board against the limits of a good one: per key and check, the measured value, its
// limits and whether it holds, as the CSV a test station keeps and the JUnit XML a CI server
// reads.
#include <string>
#include <vector>

#include "check/core/board_limits.h"

namespace quor {

struct CheckRow {
    int key = -1;
    std::string check;            // "idle_mean", "noise_pp", "touch", "pad_pf"
    std::optional<double> value;  // none: not measured
    LimitRange limits;
    bool pass = false;
};

struct BoardCheck {
    std::vector<CheckRow> rows;  // by key, then in the order above
    // Keys measured that the limits do not hold ("" when none): the check cannot be judged.
    std::vector<int> keysWithoutLimits;
    std::size_t failures() const;
    bool pass() const { return keysWithoutLimits.empty() && failures() == 0; }
};

BoardCheck checkBoard(const std::vector<KeyMeasurement>& keys, const BoardLimits& limits);

// "key,check,value,low,high,result" and a line per row, four decimals, result "pass" or
// "fail"; lines end with LF.
std::string boardCheckCsv(const BoardCheck& check);

// One test suite named `suiteName` (the board), one test case per row named "<key> <check>", a
// failure element carrying the measured value and the limits; `seconds` is the suite's time.
std::string boardCheckJUnit(const BoardCheck& check, const std::string& suiteName, double seconds,
                            const std::string& timestamp);

// "PASS: 32 checks on 8 keys" or "FAIL: 2 of 32 checks on 8 keys: K03 pad_pf, K05 touch".
std::string boardCheckSummary(const BoardCheck& check);

}  // namespace quor
