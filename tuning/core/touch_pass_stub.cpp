// TEMPORARY STAND-IN for touch_pass.cpp, only on this branch so that the guide window links and
// its tests run before the real analysis is merged. DROP THIS FILE AT THE MERGE (and its line in
// tuning/CMakeLists.txt): the real implementation replaces every definition here.
//
// It finds presses from the touch bits alone and reads keys with plain means; good enough to
// drive the window, not a tuning analysis.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tuning/core/touch_pass.h"

namespace quor {

// Clamped to 0..16 because each key owns one bit of the 16-bit touch mask; the count is also the
// stride of the value rows.
TouchPassRows::TouchPassRows(int keyCount) : keyCount_(std::clamp(keyCount, 0, 16)) {}

// Each call appends one time, exactly keyCount() bytes and one mask, so row r's values start at r
// × keyCount(). With 3 keys and values {5, 300}, the row holds 5, 255, 0.
void TouchPassRows::add(double seconds, std::span<const std::uint32_t> values,
                        std::uint16_t touchMask) {
    seconds_.push_back(seconds);
    for (int k = 0; k < keyCount_; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const std::uint32_t v = i < values.size() ? values[i] : 0;
        values_.push_back(static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255)));
    }
    touchMasks_.push_back(touchMask);
}

// Only the rows go; the key count stays, so the same object can take a new pass of the same panel.
void TouchPassRows::clear() {
    seconds_.clear();
    values_.clear();
    touchMasks_.clear();
}

namespace {

// Bit `key` of the row's touch mask: key 2 is set in mask 0b0100.
bool touched(const TouchPassRows& rows, std::size_t row, int key) {
    return ((rows.touchMask(row) >> key) & 1U) != 0;
}

// An empty range gives 0 rather than dividing by zero, so a key with no idle rows gets baseline 0.
double meanOver(const TouchPassRows& rows, int key, std::size_t begin, std::size_t end) {
    double sum = 0;
    for (std::size_t r = begin; r < end; ++r) sum += rows.value(r, key);
    return end > begin ? sum / static_cast<double>(end - begin) : 0;
}

}  // namespace

// Works in three sweeps over the rows: presses from each key's runs of set touch bits, then each
// key's idle and pressed figures, then the coupling between keys, which needs every key's baseline
// and signal from the second sweep.
TouchPassResult analyzeTouchPass(const TouchPassRows& rows, const TouchPassOptions& options) {
    TouchPassResult result;
    const int keys = rows.keyCount();
    const std::size_t n = rows.size();
    // Each run of consecutive rows with the key's bit set is one press spanning the whole run,
    // rise and fall included; bits 0,1,1,0,1 give presses [1,3) and [4,5).
    for (int k = 0; k < keys; ++k) {
        std::size_t r = 0;
        while (r < n) {
            if (!touched(rows, r, k)) {
                ++r;
                continue;
            }
            DetectedPress p;
            p.key = k;
            p.firstRow = r;
            while (r < n && touched(rows, r, k)) ++r;
            p.endRow = r;
            p.steady = {p.firstRow, p.endRow};
            // A run already set at row 0 is partial whatever else holds; the key-set test comes
            // next, so a press outside the set is never marked twoKeys.
            if (p.firstRow == 0) {
                p.kind = DetectedPress::Kind::partial;
            } else if (((options.keySet >> k) & 1U) == 0) {
                p.kind = DetectedPress::Kind::outsideSet;
            } else {
                // Stops at the first row where any other key's bit is set and names that key; when
                // two keys overlap, each one's press is marked with the other.
                for (std::size_t i = p.firstRow; i < p.endRow && p.otherKey < 0; ++i)
                    for (int o = 0; o < keys; ++o)
                        if (o != k && touched(rows, i, o)) {
                            p.kind = DetectedPress::Kind::twoKeys;
                            p.otherKey = o;
                            break;
                        }
            }
            result.presses.push_back(p);
        }
    }
    // Presses were gathered key by key; this puts them in time order, with presses starting on the
    // same row ordered lowest key first.
    std::sort(result.presses.begin(), result.presses.end(),
              [](const DetectedPress& a, const DetectedPress& b) {
                  return a.firstRow != b.firstRow ? a.firstRow < b.firstRow : a.key < b.key;
              });

    // An explicit span picks rows by time, taking times to rise: times 0, 0.5, 1, 1.5 and span
    // 0.5:1 give idle rows [1, 3).
    if (options.idle) {
        std::size_t b = 0;
        while (b < n && rows.seconds(b) < options.idle->first) ++b;
        std::size_t e = b;
        while (e < n && rows.seconds(e) <= options.idle->second) ++e;
        result.idleBegin = b;
        result.idleEnd = e;
    } else {
        // Without a span, idle ends 10 rows before the first press that is not partial: a first
        // press at row 250 gives [0, 240). With no such press it ends 10 rows before the last row.
        std::size_t first = n;
        for (const DetectedPress& p : result.presses)
            if (p.kind != DetectedPress::Kind::partial) first = std::min(first, p.firstRow);
        result.idleEnd = first > 10 ? first - 10 : 0;
    }
    // An empty span sets the error, yet every key is still read with it.
    if (result.idleEnd <= result.idleBegin) result.error = "no idle span";

    result.keys.resize(static_cast<std::size_t>(keys));
    for (int k = 0; k < keys; ++k) {
        KeyTuning& t = result.keys[static_cast<std::size_t>(k)];
        t.key = k;
        double lo = std::numeric_limits<double>::max();
        double hi = 0;
        // A set touch bit in any idle row counts as a false touch.
        for (std::size_t r = result.idleBegin; r < result.idleEnd; ++r) {
            lo = std::min<double>(lo, rows.value(r, k));
            hi = std::max<double>(hi, rows.value(r, k));
            if (touched(rows, r, k)) ++t.falseTouches;
        }
        t.baseline = meanOver(rows, k, result.idleBegin, result.idleEnd);
        // With no idle rows lo stays at the double maximum and hi at 0, so the noise is 0.
        t.noisePp = hi >= lo ? hi - lo : 0;
        double pressedSum = 0;
        std::size_t pressedRows = 0;
        double lowestPressed = std::numeric_limits<double>::max();
        for (const DetectedPress& p : result.presses) {
            if (p.key != k || !p.counted()) continue;
            ++t.presses;
            t.touchSeen = true;
            for (std::size_t r = p.firstRow; r < p.endRow; ++r) {
                pressedSum += rows.value(r, k);
                lowestPressed = std::min<double>(lowestPressed, rows.value(r, k));
                ++pressedRows;
            }
        }
        // A key with no counted press keeps no signal, SNR or threshold, and its pass stays false.
        if (pressedRows == 0) continue;
        // Absolute, so a key whose value drops when pressed gets a positive signal too.
        t.signal = std::abs(pressedSum / static_cast<double>(pressedRows) - t.baseline);
        if (t.noisePp > 0) t.snr = *t.signal / t.noisePp;
        // With zero noise there is no SNR, and any nonzero signal passes.
        t.pass = t.snr ? *t.snr >= options.minSnr : *t.signal > 0;
        t.overlap = lowestPressed <= hi;
        // The midpoint of the highest idle and lowest pressed value, over 8 since the chip sets
        // its bit at 8 × threshold: idle peak 40 and lowest pressed 120 give 160 / 16 = 10, so the
        // bit sets at 80.
        if (!t.overlap)
            t.suggestedThreshold = static_cast<int>(std::lround((lowestPressed + hi) / 16));
    }
    // Set only when no earlier error was, so an empty idle span is the one reported.
    if (result.error.empty() && std::none_of(result.presses.begin(), result.presses.end(),
                                             [](const DetectedPress& p) { return p.counted(); }))
        result.error = "no press";

    result.coupling.assign(static_cast<std::size_t>(keys),
                           std::vector<double>(static_cast<std::size_t>(keys), 0.0));
    for (int p = 0; p < keys; ++p) {
        const KeyTuning& pressed = result.keys[static_cast<std::size_t>(p)];
        if (!pressed.signal || *pressed.signal <= 0) continue;
        for (int q = 0; q < keys; ++q) {
            if (q == p) continue;
            double sum = 0;
            std::size_t count = 0;
            for (const DetectedPress& d : result.presses) {
                if (d.key != p || !d.counted()) continue;
                // Mean of key q over every row of p's counted presses, minus q's baseline, a fall
                // counting as 0: p's signal 50 and q averaging 45 over a baseline of 40 give 5 /
                // 50 = 0.1.
                for (std::size_t r = d.firstRow; r < d.endRow; ++r, ++count)
                    sum += rows.value(r, q);
            }
            const double rise = count ? sum / static_cast<double>(count) -
                                            result.keys[static_cast<std::size_t>(q)].baseline
                                      : 0;
            const double c = std::max(0.0, rise) / *pressed.signal;
            result.coupling[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)] = c;
            KeyTuning& responding = result.keys[static_cast<std::size_t>(q)];
            // Strict, so on equal fractions the lower pressing key stays coupledKey.
            if (c > responding.couplingMax) {
                responding.couplingMax = c;
                responding.coupledKey = p;
            }
        }
    }
    return result;
}

std::string verdictText(const KeyTuning& key) {
    if (!key.signal) return "not pressed";
    return key.pass ? "pass" : "fail";
}

std::string touchPassCsvHeader() {
    return "key,baseline,noise_pp,signal,snr,verdict,presses,touch_seen,false_touches,"
           "coupling_max,coupled_key,suggested_threshold";
}

// A missing signal, SNR, coupled key or threshold leaves its field empty, so every row keeps the
// header's twelve fields.
std::string touchPassCsvRow(const KeyTuning& key) {
    std::string row = channelName(key.key);
    row += ',' + fixed4(key.baseline) + ',' + fixed4(key.noisePp) + ',';
    if (key.signal) row += fixed4(*key.signal);
    row += ',';
    if (key.snr) row += fixed4(*key.snr);
    row += ',' + verdictText(key) + ',' + std::to_string(key.presses) + ',' +
           (key.touchSeen ? "yes" : "no") + ',' + std::to_string(key.falseTouches) + ',' +
           fixed4(key.couplingMax) + ',' +
           (key.coupledKey >= 0 ? channelName(key.coupledKey) : "") + ',';
    if (key.suggestedThreshold) row += std::to_string(*key.suggestedThreshold);
    return row;
}

std::string touchPassCsv(const TouchPassResult& result) {
    std::string csv = touchPassCsvHeader() + "\n";
    for (const KeyTuning& key : result.keys) csv += touchPassCsvRow(key) + "\n";
    return csv;
}

}  // namespace quor
