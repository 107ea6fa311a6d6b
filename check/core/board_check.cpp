/*
 * Judges measured keys against learnt limits and renders the verdict as CSV, JUnit XML or a
 * one-line summary. checkBoard walks the measurements in their given order and appends one
 * CheckRow for each limit a key has, or records the key as having no limits. The three writers
 * only read the resulting BoardCheck, so they can run in any order and any number of times.
 */
#include "check/core/board_check.h"

#include "tuning/core/span_statistics.h"

namespace quor {
namespace {

// Replaces each of the five XML special characters with its entity and copies every other byte
// unchanged, so a<b becomes a&lt;b and names cannot end a double-quoted attribute early.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// An unmeasured value becomes an empty CSV field rather than a number.
std::string valueText(const CheckRow& row) {
    return row.value ? fixed4(*row.value) : std::string();
}

// The pass flag is fixed here: with no value it is false whatever the limits, so an unmeasured pad
// capacitance fails its row.
void addRow(BoardCheck& check, int key, const char* name, std::optional<double> value,
            const LimitRange& limits) {
    check.rows.push_back({key, name, value, limits, value && limits.holds(*value)});
}

}  // namespace

// Keys without limits are not rows, so they never add to this count.
std::size_t BoardCheck::failures() const {
    std::size_t failed = 0;
    for (const CheckRow& row : rows) failed += row.pass ? 0 : 1;
    return failed;
}

BoardCheck checkBoard(const std::vector<KeyMeasurement>& keys, const BoardLimits& limits) {
    BoardCheck check;
    // Only measured keys are visited, so a key present only in the limits produces no rows.
    for (const KeyMeasurement& m : keys) {
        const auto found = limits.keys.find(m.key);
        if (found == limits.keys.end()) {
            check.keysWithoutLimits.push_back(m.key);
            continue;
        }
        const KeyLimits& key = found->second;
        if (key.idleMean) addRow(check, m.key, "idle_mean", m.idleMean, *key.idleMean);
        // Noise is the idle peak to peak; for example, min 5 and max 9 give 4.
        if (key.noisePp) addRow(check, m.key, "noise_pp", m.idleMax - m.idleMin, *key.noisePp);
        // The count of touched reports is held to [0, 0], so a single touched report fails the
        // row.
        if (key.touchNever)
            addRow(check, m.key, "touch", static_cast<double>(m.touchRows), LimitRange{0, 0});
        if (key.padPf) addRow(check, m.key, "pad_pf", m.padPf, *key.padPf);
    }
    return check;
}

std::string boardCheckCsv(const BoardCheck& check) {
    std::string out = "key,check,value,low,high,result\n";
    for (const CheckRow& row : check.rows) {
        out += channelName(row.key) + "," + row.check + "," + valueText(row) + "," +
               fixed4(row.limits.low) + "," + fixed4(row.limits.high) + "," +
               (row.pass ? "pass" : "fail") + "\n";
    }
    return out;
}

std::string boardCheckJUnit(const BoardCheck& check, const std::string& suiteName, double seconds,
                            const std::string& timestamp) {
    // The same totals go on both the outer and the inner suite element, and each test case reports
    // zero time.
    const std::string tests = std::to_string(check.rows.size());
    const std::string failures = std::to_string(check.failures());
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<testsuites name=\"quor-touch-tool check\" tests=\"" + tests + "\" failures=\"" +
           failures + "\" errors=\"0\" time=\"" + fixed4(seconds) + "\">\n";
    out += "  <testsuite name=\"" + xmlEscaped(suiteName) + "\" tests=\"" + tests +
           "\" failures=\"" + failures + "\" errors=\"0\" skipped=\"0\" time=\"" + fixed4(seconds) +
           "\" timestamp=\"" + xmlEscaped(timestamp) + "\">\n";
    for (const CheckRow& row : check.rows) {
        const std::string key = channelName(row.key);
        out += "    <testcase classname=\"" + xmlEscaped(suiteName) + "." + key + "\" name=\"" +
               key + " " + row.check + "\" time=\"0\"";
        if (row.pass) {
            out += "/>\n";
            continue;
        }
        // The same text fills the failure's message and its body, so an unmeasured row reads "not
        // measured" in both.
        const std::string measured = row.value ? fixed4(*row.value) : std::string("not measured");
        const std::string message = key + " " + row.check + " " + measured + " outside " +
                                    fixed4(row.limits.low) + ".." + fixed4(row.limits.high);
        out += ">\n      <failure type=\"limit\" message=\"" + xmlEscaped(message) +
               "\">value=" + xmlEscaped(measured) + " low=" + fixed4(row.limits.low) +
               " high=" + fixed4(row.limits.high) + "</failure>\n    </testcase>\n";
    }
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

std::string boardCheckSummary(const BoardCheck& check) {
    std::size_t keys = 0;
    int lastKey = -1;
    for (const CheckRow& row : check.rows) {
        // Counts runs of equal keys in row order, so rows for keys 0,0,1,1 give 2; this equals the
        // number of distinct keys because checkBoard emits each measurement's rows together.
        if (row.key != lastKey) ++keys;
        lastKey = row.key;
    }
    const std::string counted =
        std::to_string(check.rows.size()) + " checks on " + std::to_string(keys) + " keys";
    // Missing limits outrank failing rows: the summary then names only the keys without limits and
    // ignores row results.
    if (!check.keysWithoutLimits.empty()) {
        std::string names;
        for (const int k : check.keysWithoutLimits)
            names += (names.empty() ? "" : ", ") + channelName(k);
        return "FAIL: no limits for " + names;
    }
    if (check.failures() == 0) return "PASS: " + counted;
    std::string failed;
    for (const CheckRow& row : check.rows) {
        if (row.pass) continue;
        failed += (failed.empty() ? "" : ", ") + channelName(row.key) + " " + row.check;
    }
    return "FAIL: " + std::to_string(check.failures()) + " of " + counted + ": " + failed;
}

}  // namespace quor
