// The table of a touch pass, from its presses (touch_pass_presses.h finds them).
//
// The idle span is the given one (presses that reach into it are dropped), or the rows before the
// first press less a guard (0.2 s, at least five rows) before its rise; after a partial first
// press, the rows between it and the next press, with the guard at both ends. Baseline, noise,
// signal and the tables follow from the idle span and the counted presses.
#include "tuning/core/touch_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tuning/core/touch_margins.h"
#include "tuning/core/touch_pass_presses.h"

namespace quor {
namespace {

constexpr double idleGuardSeconds = 0.2;
constexpr std::size_t idleGuardRows = 5;

std::uint16_t keyBit(int key) {
    return static_cast<std::uint16_t>(1U << key);
}

// The keys each press holds down: its own and, for two fingers, the other's.
std::uint16_t pressedKeys(const DetectedPress& p) {
    return static_cast<std::uint16_t>(keyBit(p.key) | (p.otherKey >= 0 ? keyBit(p.otherKey) : 0));
}

// Walks the rows in order and says which keys a press holds at each.
class PressedKeys {
  public:
    explicit PressedKeys(const std::vector<DetectedPress>& presses) {
        for (const DetectedPress& p : presses) {
            edges_.push_back({p.firstRow, pressedKeys(p), true});
            edges_.push_back({p.endRow, pressedKeys(p), false});
        }
        std::sort(edges_.begin(), edges_.end(),
                  [](const Edge& a, const Edge& b) { return a.row < b.row; });
        counts_.fill(0);
    }
    // The keys held at `row`; rows must come in order.
    std::uint16_t at(std::size_t row) {
        while (next_ < edges_.size() && edges_[next_].row <= row) {
            const Edge& e = edges_[next_++];
            for (int k = 0; k < 16; ++k) {
                if (((e.keys >> k) & 1U) == 0) continue;
                counts_[static_cast<std::size_t>(k)] += e.starts ? 1 : -1;
            }
            mask_ = 0;
            for (int k = 0; k < 16; ++k)
                if (counts_[static_cast<std::size_t>(k)] > 0)
                    mask_ = static_cast<std::uint16_t>(mask_ | keyBit(k));
        }
        return mask_;
    }
    // The row of the next change after the last asked, or `none`.
    std::size_t nextChange() const {
        return next_ < edges_.size() ? edges_[next_].row : std::numeric_limits<std::size_t>::max();
    }

  private:
    struct Edge {
        std::size_t row;
        std::uint16_t keys;
        bool starts;
    };
    std::vector<Edge> edges_;
    std::size_t next_ = 0;
    std::array<int, 16> counts_{};
    std::uint16_t mask_ = 0;
};

std::size_t firstRowAtOrAfter(const TouchPassRows& rows, double seconds) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows.seconds(r) >= seconds) return r;
    return rows.size();
}

}  // namespace

TouchPassRows::TouchPassRows(int keyCount) : keyCount_(std::clamp(keyCount, 0, 16)) {}

void TouchPassRows::reserve(std::size_t rows) {
    seconds_.reserve(rows);
    values_.reserve(rows * static_cast<std::size_t>(keyCount_));
    touchMasks_.reserve(rows);
}

void TouchPassRows::add(double seconds, std::span<const std::uint32_t> values,
                        std::uint16_t touchMask) {
    seconds_.push_back(seconds);
    const std::size_t keys = static_cast<std::size_t>(keyCount_);
    std::array<std::uint8_t, 16> row{};
    const std::size_t given = std::min(keys, values.size());
    for (std::size_t k = 0; k < given; ++k)
        row[k] = static_cast<std::uint8_t>(std::min<std::uint32_t>(values[k], 255));
    values_.insert(values_.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(keys));
    const std::uint16_t keyMask =
        keys >= 16 ? 0xFFFF : static_cast<std::uint16_t>((1U << keys) - 1);
    touchMasks_.push_back(static_cast<std::uint16_t>(touchMask & keyMask));
}

void TouchPassRows::clear() {
    seconds_.clear();
    values_.clear();
    touchMasks_.clear();
}

TouchPassRecording readTouchPassRecording(const std::filesystem::path& path) {
    TouchPassRecording recording;
    std::uint64_t skipped = 0;
    const auto onHeader = [&](int keyCount, std::uint64_t fileBytes) {
        recording.rows = TouchPassRows(keyCount);
        // A row takes about ten characters for its time and five a key (two-digit values and
        // the commas): room for the rows at once, where growing would copy them several times.
        const std::uint64_t shortestRow = 10 + 5 * static_cast<std::uint64_t>(keyCount);
        recording.rows.reserve(static_cast<std::size_t>(fileBytes / shortestRow + 1));
    };
    // A read block's lines at a time, straight into the rows.
    const auto onLines = [&](std::span<const std::string_view> lines) {
        std::array<std::uint32_t, 16> values{};
        const std::span<std::uint32_t> keys(values.data(),
                                            static_cast<std::size_t>(recording.rows.keyCount()));
        for (const std::string_view line : lines) {
            double seconds = 0;
            std::uint16_t mask = 0;
            if (parseKeyValueRow(line, seconds, keys, mask))
                recording.rows.add(seconds, keys, mask);
            else
                ++skipped;
        }
    };
    recording.read = readKeyValueLines(path, onHeader, onLines);
    recording.read.rows = recording.rows.size();
    recording.read.skippedRows = skipped;
    return recording;
}

TouchPassResult analyzeTouchPass(const TouchPassRows& rows, const TouchPassOptions& options) {
    TouchPassResult result;
    const int keyCount = rows.keyCount();
    const auto keys = static_cast<std::size_t>(keyCount);
    const std::size_t total = rows.size();
    result.keys.resize(keys);
    for (int k = 0; k < keyCount; ++k) result.keys[static_cast<std::size_t>(k)].key = k;
    result.coupling.assign(keys, std::vector<double>(keys, 0.0));
    if (total == 0 || keys == 0) {
        result.problem = TouchPassResult::Problem::noPress;
        result.error = "no press found";
        return result;
    }

    const double rate = touchPassRowsPerSecond(rows);
    const RowBlocks blocks = makeRowBlocks(rows, rate);
    std::vector<DetectedPress> presses = findPresses(rows, blocks, rate, options.keySet);

    // The idle span.
    const std::size_t guard = std::max(idleGuardRows, rowsFor(idleGuardSeconds, rate));
    if (options.idle) {
        result.idleBegin = firstRowAtOrAfter(rows, options.idle->first);
        result.idleEnd = result.idleBegin;
        while (result.idleEnd < total && rows.seconds(result.idleEnd) <= options.idle->second)
            ++result.idleEnd;
        std::erase_if(presses, [&](const DetectedPress& p) {
            return p.firstRow < result.idleEnd && result.idleBegin < p.endRow;
        });
    } else if (!presses.empty()) {
        std::size_t begin = 0;
        std::size_t end = presses.front().firstRow;
        if (presses.front().kind == DetectedPress::Kind::partial) {
            begin = presses.front().endRow + guard;
            end = presses.size() > 1 ? presses[1].firstRow : total;
        }
        end = end > guard ? end - guard : 0;
        result.idleBegin = std::min(begin, end);
        result.idleEnd = end;
    }
    result.presses = presses;
    const bool anyPress = std::any_of(presses.begin(), presses.end(), [](const DetectedPress& p) {
        return p.kind != DetectedPress::Kind::partial;
    });
    if (!anyPress) {
        result.problem = TouchPassResult::Problem::noPress;
        result.error = "no press found";
        return result;
    }
    if (result.idleBegin >= result.idleEnd) {
        result.problem = TouchPassResult::Problem::noIdleSpan;
        result.error = "no idle span";
        return result;
    }

    // Baseline and noise.
    std::vector<StatisticsAccumulator> idle(keys);
    for (std::size_t r = result.idleBegin; r < result.idleEnd; ++r) {
        const std::uint8_t* v = rows.row(r);
        for (std::size_t k = 0; k < keys; ++k) idle[k].add(v[k]);
    }
    for (std::size_t k = 0; k < keys; ++k) {
        const SpanStatistics s = idle[k].result();
        result.keys[k].baseline = s.mean;
        result.keys[k].noisePp = s.peakToPeak;
    }

    // The counted presses: steady sums of every key, lowest own steady value, touch bit.
    std::vector<std::vector<std::uint64_t>> steadySums(keys, std::vector<std::uint64_t>(keys, 0));
    std::vector<std::uint64_t> steadyRows(keys, 0);
    std::vector<int> lowestPressed(keys, 256);
    for (const DetectedPress& p : presses) {
        if (!p.counted()) continue;
        const auto k = static_cast<std::size_t>(p.key);
        KeyTuning& key = result.keys[k];
        ++key.presses;
        for (std::size_t r = p.firstRow; r < p.endRow && !key.touchSeen; ++r)
            key.touchSeen = (rows.touchMask(r) & keyBit(p.key)) != 0;
        std::array<std::uint64_t, 16> sums{};  // in registers, as in fillBlocks
        std::uint8_t lowest = 255;
        for (std::size_t r = p.steady.begin; r < p.steady.end; ++r) {
            const std::uint8_t* v = rows.row(r);
            for (std::size_t j = 0; j < keys; ++j) sums[j] += v[j];
            lowest = std::min(lowest, v[k]);
        }
        for (std::size_t j = 0; j < keys; ++j) steadySums[k][j] += sums[j];
        lowestPressed[k] = std::min<int>(lowestPressed[k], lowest);
        steadyRows[k] += p.steady.end - p.steady.begin;
    }

    // False touches and the highest value of each key while it was not pressed.
    std::vector<int> highestUnpressed(keys, -1);
    {
        PressedKeys pressed(presses);
        for (std::size_t b = 0; b < blocks.count; ++b) {
            const std::size_t first = blocks.begin(b);
            const std::size_t end = blocks.end(b, total);
            if (pressed.at(first) == 0 && pressed.nextChange() >= end) {
                for (std::size_t k = 0; k < keys; ++k)
                    highestUnpressed[k] =
                        std::max<int>(highestUnpressed[k], blocks.high[b * keys + k]);
                for (std::size_t r = first; r < end; ++r) {
                    for (std::uint16_t m = rows.touchMask(r); m != 0;
                         m &= static_cast<std::uint16_t>(m - 1))
                        ++result.keys[static_cast<std::size_t>(std::countr_zero(m))].falseTouches;
                }
                continue;
            }
            for (std::size_t r = first; r < end; ++r) {
                const std::uint16_t held = pressed.at(r);
                const std::uint8_t* v = rows.row(r);
                for (std::size_t k = 0; k < keys; ++k)
                    if (((held >> k) & 1U) == 0)
                        highestUnpressed[k] = std::max<int>(highestUnpressed[k], v[k]);
                for (std::uint16_t m = rows.touchMask(r) & static_cast<std::uint16_t>(~held);
                     m != 0; m &= static_cast<std::uint16_t>(m - 1))
                    ++result.keys[static_cast<std::size_t>(std::countr_zero(m))].falseTouches;
            }
        }
    }

    for (std::size_t k = 0; k < keys; ++k) {
        KeyTuning& key = result.keys[k];
        if (key.presses == 0) continue;
        key.signal = static_cast<double>(steadySums[k][k]) / static_cast<double>(steadyRows[k]) -
                     key.baseline;
        if (key.noisePp > 0) {
            key.snr = *key.signal / key.noisePp;
            key.pass = *key.snr >= options.minSnr;
        } else {
            key.pass = *key.signal > 0;
        }
        if (lowestPressed[k] <= highestUnpressed[k]) {
            key.overlap = true;
        } else {
            key.suggestedThreshold =
                std::clamp(thresholdStepNearest((lowestPressed[k] + highestUnpressed[k]) / 2.0),
                           lowestThreshold, highestThreshold);
        }
        if (*key.signal <= 0) continue;
        for (std::size_t j = 0; j < keys; ++j) {
            const double mean =
                static_cast<double>(steadySums[k][j]) / static_cast<double>(steadyRows[k]);
            result.coupling[k][j] = (mean - result.keys[j].baseline) / *key.signal;
        }
    }
    for (std::size_t j = 0; j < keys; ++j) {
        KeyTuning& key = result.keys[j];
        for (std::size_t p = 0; p < keys; ++p) {
            if (p == j || result.coupling[p][j] <= key.couplingMax) continue;
            key.couplingMax = result.coupling[p][j];
            key.coupledKey = static_cast<int>(p);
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

std::string touchPassCsvRow(const KeyTuning& key) {
    std::string row = channelName(key.key);
    row += ',' + fixed4(key.baseline);
    row += ',' + fixed4(key.noisePp);
    row += ',' + (key.signal ? fixed4(*key.signal) : std::string());
    row += ',' + (key.snr ? fixed4(*key.snr) : std::string());
    row += ',' + verdictText(key);
    row += ',' + std::to_string(key.presses);
    row += key.touchSeen ? ",1" : ",0";
    row += ',' + std::to_string(key.falseTouches);
    row += ',' + fixed4(key.couplingMax);
    row += ',' + (key.coupledKey >= 0 ? channelName(key.coupledKey) : std::string());
    row += ',';
    if (key.overlap)
        row += "overlap";
    else if (key.suggestedThreshold)
        row += std::to_string(*key.suggestedThreshold);
    return row;
}

std::string touchPassCsv(const TouchPassResult& result) {
    std::string csv = touchPassCsvHeader() + "\n";
    for (const KeyTuning& key : result.keys) csv += touchPassCsvRow(key) + "\n";
    return csv;
}

}  // namespace quor