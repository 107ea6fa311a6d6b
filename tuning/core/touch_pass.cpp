// Finding the presses of a touch pass.
//
// Nobody says when a key was pressed, so the rows say it themselves. A press lifts one key well
// above the level it rests at, for a while, and then lets it fall back; between presses every
// key rests. The resting level is not one number: a baseline may drift slowly over the pass (a
// ramp), and that drift must not read as a press. So each key's level is followed along the pass:
//
// 1. Rows are taken in blocks of about 20 ms (a row a block at low rates), and each block keeps
//    each key's lowest and highest value. Everything that follows looks at rows only where a
//    block says something may happen there.
// 2. A key's floor at a block is the lowest value within a few seconds (`floorWindowSeconds`)
//    before it and the lowest within as long after it, and the higher of the two. A press
//    shorter than the window has resting rows on both sides, so the floor stays at rest under
//    it; a ramp rises (or falls) on one side only, so one of the two minima follows it. Within
//    a window of either end of the rows one side is cut short, and there the floor goes on in
//    the line it took over the nearest whole window: a press already going at the first row is
//    not its own floor, and a ramp is followed to the ends. A pass too short for a whole window
//    on both sides anywhere does not drift; its floor is its lowest value.
// 3. How far noise reaches over the floor is the median over the lower half of the blocks of
//    (block high - floor), and its spread their median absolute deviation (about half that of
//    all resting blocks). A key is raised when it stands at least
//    max(minimumRise, reach + 6 x spread) over its floor, and stays raised until it falls
//    below half of that: a plateau's noise does not split a press, a release between two
//    presses of one key does. Raised stretches shorter than `minimumPressSeconds` (or three
//    rows) are spikes and dropped. A stretch is widened to the rows where the key climbs out of
//    and falls back into its noise, so that the finger's rise and fall, with the touch bit the
//    chip sets and clears in them, belong to the press.
// 4. Stretches are taken largest first, by their mean height over their raised rows. The one
//    taken becomes a press: its steady part is touch_runs.h's steadySpan of its values, and its
//    rise the mean height there. Every stretch of another key that overlaps that steady part is
//    taken into the press, judged by its mean height over the rows they share: a neighbour that
//    answers through coupling, or, when it rises by most of what that key rises when pressed on
//    its own (or by most of what the pressed key rises, for a key never pressed alone), a
//    second finger: the press is then `twoKeys`.
// 5. A press raised at the first row is `partial`, as is one still rising at the last row (its
//    steady part shorter than a press). Presses of keys outside the key set are `outsideSet`.
//    Presses that reach into a given idle span are dropped.
//
// The idle span is the given one, or the rows before the first press less a guard (0.2 s, at
// least five rows) before its rise; after a partial first press, the rows between it and the
// next press, with the guard at both ends. Baseline, noise, signal and the tables follow from
// the idle span and the counted presses.
#include "tuning/core/touch_pass.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "tuning/core/touch_margins.h"

namespace quor {
namespace {

constexpr double blockSeconds = 0.02;
constexpr std::size_t largestBlock = 64;
constexpr double floorWindowSeconds = 10.0;
// Display units: below this a rise is not told from a wobble, whatever the noise.
constexpr int minimumRise = 6;
constexpr double minimumPressSeconds = 0.03;
constexpr std::size_t minimumPressRows = 3;
constexpr double widenLimitSeconds = 1.0;
constexpr double idleGuardSeconds = 0.2;
constexpr std::size_t idleGuardRows = 5;
// A second key counts as pressed at the same time when it rises by this much of its signal.
constexpr double secondFingerShare = 0.6;
// Used when the rows' times say nothing about their rate (one row, or no time passing).
constexpr double fallbackRowsPerSecond = 1000.0;

std::size_t rowsFor(double seconds, double rowsPerSecond) {
    const double rows = std::ceil(seconds * rowsPerSecond - 1e-9);
    return rows <= 0 ? 0 : static_cast<std::size_t>(std::min(rows, 1e15));
}

double rateOf(const TouchPassRows& rows) {
    if (rows.size() < 2) return fallbackRowsPerSecond;
    const double span = rows.seconds(rows.size() - 1) - rows.seconds(0);
    const double rate = static_cast<double>(rows.size() - 1) / span;
    return std::isfinite(rate) && rate > 0 ? rate : fallbackRowsPerSecond;
}

// Median and median absolute deviation of small whole numbers, from their counts.
struct RobustLevel {
    int median = 0;
    int spread = 0;
};
RobustLevel robustLevel(const std::array<std::uint64_t, 256>& counts, std::uint64_t total) {
    RobustLevel level;
    if (total == 0) return level;
    const auto medianOf = [total](auto countAt) {
        std::uint64_t seen = 0;
        for (int v = 0; v < 256; ++v) {
            seen += countAt(v);
            if (2 * seen > total) return v;
        }
        return 255;
    };
    level.median = medianOf([&](int v) { return counts[static_cast<std::size_t>(v)]; });
    const auto countOf = [&](int v) {
        return v >= 0 && v < 256 ? counts[static_cast<std::size_t>(v)] : 0;
    };
    level.spread = medianOf([&](int d) {
        return d == 0 ? countOf(level.median)
                      : countOf(level.median - d) + countOf(level.median + d);
    });
    return level;
}

// Every key's lowest and highest value in each block of rows.
struct Blocks {
    std::size_t rows = 1;  // rows a block
    std::size_t count = 0;
    std::vector<std::uint8_t> low;   // [block * keys + key]
    std::vector<std::uint8_t> high;  // [block * keys + key]

    std::size_t begin(std::size_t b) const { return b * rows; }
    std::size_t end(std::size_t b, std::size_t total) const {
        return std::min(total, (b + 1) * rows);
    }
};

// Runs over every value of the pass: the extremes are kept in local arrays, which the compiler
// holds in registers (a row of 16 keys is one vector), rather than in the blocks' memory, which
// it must assume the rows' bytes may alias.
template <int fixedKeys>
void fillBlocks(const TouchPassRows& rows, Blocks& blocks) {
    constexpr std::size_t most = 16;
    const std::size_t keys = fixedKeys > 0 ? fixedKeys : static_cast<std::size_t>(rows.keyCount());
    for (std::size_t b = 0; b < blocks.count; ++b) {
        std::array<std::uint8_t, most> low{};
        std::array<std::uint8_t, most> high{};
        const std::uint8_t* first = rows.row(blocks.begin(b));
        std::copy(first, first + keys, low.begin());
        std::copy(first, first + keys, high.begin());
        for (std::size_t r = blocks.begin(b) + 1; r < blocks.end(b, rows.size()); ++r) {
            const std::uint8_t* v = rows.row(r);
            for (std::size_t k = 0; k < keys; ++k) {
                low[k] = std::min(low[k], v[k]);
                high[k] = std::max(high[k], v[k]);
            }
        }
        std::copy(low.begin(), low.begin() + static_cast<std::ptrdiff_t>(keys),
                  &blocks.low[b * keys]);
        std::copy(high.begin(), high.begin() + static_cast<std::ptrdiff_t>(keys),
                  &blocks.high[b * keys]);
    }
}

Blocks makeBlocks(const TouchPassRows& rows, double rowsPerSecond) {
    Blocks blocks;
    blocks.rows = std::clamp<std::size_t>(rowsFor(blockSeconds, rowsPerSecond), 1, largestBlock);
    blocks.count = (rows.size() + blocks.rows - 1) / blocks.rows;
    const std::size_t keys = static_cast<std::size_t>(rows.keyCount());
    blocks.low.resize(blocks.count * keys);
    blocks.high.resize(blocks.count * keys);
    if (keys == 16)
        fillBlocks<16>(rows, blocks);
    else
        fillBlocks<0>(rows, blocks);
    return blocks;
}

// The lowest of a[i .. i + width - 1] for each i, the window cut at the end of a
// (van Herk / Gil-Werman: a prefix and a suffix minimum per stretch of `width`).
std::vector<std::uint8_t> windowMinima(const std::vector<std::uint8_t>& a, std::size_t width) {
    const std::size_t n = a.size();
    std::vector<std::uint8_t> prefix(n);
    std::vector<std::uint8_t> suffix(n);
    for (std::size_t start = 0; start < n; start += width) {
        const std::size_t end = std::min(n, start + width);
        prefix[start] = a[start];
        for (std::size_t i = start + 1; i < end; ++i) prefix[i] = std::min(prefix[i - 1], a[i]);
        suffix[end - 1] = a[end - 1];
        for (std::size_t i = end - 1; i-- > start;) suffix[i] = std::min(suffix[i + 1], a[i]);
    }
    std::vector<std::uint8_t> minima(n);
    std::uint8_t toEnd = std::numeric_limits<std::uint8_t>::max();
    for (std::size_t i = n; i-- > 0;) {
        toEnd = std::min(toEnd, a[i]);
        minima[i] = i + width - 1 < n ? std::min(suffix[i], prefix[i + width - 1]) : toEnd;
    }
    return minima;
}

// One key followed along the pass (steps 2 and 3 of the top comment).
struct KeyFloor {
    std::vector<std::uint8_t> floor;  // per block
    int rise = minimumRise;           // raised at floor + rise
    int reach = 0;                    // noise reaches this far over the floor
};

KeyFloor followKey(const Blocks& blocks, int key, std::size_t keys, std::size_t windowBlocks) {
    KeyFloor f;
    const std::size_t n = blocks.count;
    const std::size_t w = windowBlocks;
    std::vector<std::uint8_t> lows(n);
    for (std::size_t b = 0; b < n; ++b)
        lows[b] = blocks.low[b * keys + static_cast<std::size_t>(key)];
    f.floor.resize(n);
    if (n + 1 < 2 * w) {
        // Too short for a whole window on both sides anywhere: a pass this short does not
        // drift, and its lowest value is its floor.
        std::fill(f.floor.begin(), f.floor.end(), *std::min_element(lows.begin(), lows.end()));
    } else {
        const std::vector<std::uint8_t> minima = windowMinima(lows, w);
        const std::size_t first = w - 1;  // blocks [first, last] have both windows whole
        const std::size_t last = n - w;
        for (std::size_t b = first; b <= last; ++b)
            f.floor[b] = std::max(minima[b + 1 - w], minima[b]);
        // Towards the ends the floor goes on as it went over the nearest window.
        // `slope`: the change a block from `to` towards `from`, and on past it to the end.
        const auto extend = [&](std::size_t from, std::size_t to, std::size_t step,
                                bool backwards) {
            const double slope = step == 0 ? 0.0
                                           : (static_cast<double>(f.floor[from]) - f.floor[to]) /
                                                 static_cast<double>(step);
            const std::size_t count = backwards ? from : n - 1 - from;
            for (std::size_t i = 1; i <= count; ++i) {
                const double v = f.floor[from] + slope * static_cast<double>(i);
                f.floor[backwards ? from - i : from + i] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            }
        };
        const std::size_t step = std::min(w, last - first);
        extend(first, first + step, step, true);
        extend(last, last - step, step, false);
    }
    std::array<std::uint64_t, 256> counts{};
    for (std::size_t b = 0; b < n; ++b) {
        const int over = blocks.high[b * keys + static_cast<std::size_t>(key)] - f.floor[b];
        ++counts[static_cast<std::size_t>(std::max(over, 0))];
    }
    // A short pass may keep a key pressed for half its rows or more, and the median of all
    // blocks would then be a pressed one: the noise is read from the lower half of the blocks
    // alone, whose deviation is about half that of the whole noise.
    std::uint64_t kept = 0;
    const std::uint64_t half = (n + 1) / 2;
    for (std::uint64_t& count : counts) {
        count = std::min(count, half - kept);
        kept += count;
    }
    const RobustLevel noise = robustLevel(counts, half);
    f.reach = noise.median;
    f.rise = std::max(minimumRise, noise.median + 6 * std::max(noise.spread, 1));
    return f;
}

// A stretch of rows in which one key stands raised over its floor.
struct Stretch {
    int key = -1;
    std::size_t raisedFrom = 0;  // raised rows [raisedFrom, raisedTo)
    std::size_t raisedTo = 0;
    std::size_t from = 0;  // widened to the rise and the fall: [from, to)
    std::size_t to = 0;
    // Of the raised rows, until the stretch becomes a press (its steady part) or is taken into
    // one (the rows it shares with the press's steady part).
    double rise = 0;
    int press = -1;  // the press it was taken into
};

// A key's height over its floor, row by row.
struct Heights {
    const TouchPassRows& rows;
    const Blocks& blocks;
    const std::vector<KeyFloor>& floors;

    int at(int key, std::size_t r) const {
        const auto k = static_cast<std::size_t>(key);
        return static_cast<int>(rows.row(r)[k]) -
               static_cast<int>(floors[k].floor[r / blocks.rows]);
    }
    // Over rows [begin, end); 0 when there are none.
    double mean(int key, std::size_t begin, std::size_t end) const {
        if (begin >= end) return 0;
        std::int64_t sum = 0;
        for (std::size_t r = begin; r < end; ++r) sum += at(key, r);
        return static_cast<double>(sum) / static_cast<double>(end - begin);
    }
    SteadySpan steady(int key, std::size_t from, std::size_t to) const {
        std::vector<std::uint32_t> values(to - from);
        for (std::size_t r = from; r < to; ++r)
            values[r - from] = rows.row(r)[static_cast<std::size_t>(key)];
        const SteadySpan span = steadySpan(values, true);
        return {from + span.begin, from + span.end};
    }
};

// Step 3 for one key: its raised stretches, widened.
void findStretches(const TouchPassRows& rows, const Blocks& blocks, const KeyFloor& f, int key,
                   std::size_t shortest, std::size_t widenLimit, std::vector<Stretch>& into) {
    const std::size_t keys = static_cast<std::size_t>(rows.keyCount());
    const std::size_t k = static_cast<std::size_t>(key);
    const std::size_t total = rows.size();
    const auto height = [&](std::size_t r) {
        return static_cast<int>(rows.row(r)[k]) - static_cast<int>(f.floor[r / blocks.rows]);
    };
    std::vector<std::pair<std::size_t, std::size_t>> raised;
    bool on = false;
    std::size_t start = 0;
    for (std::size_t b = 0; b < blocks.count; ++b) {
        const int low = blocks.low[b * keys + k] - f.floor[b];
        const int high = blocks.high[b * keys + k] - f.floor[b];
        if (!on && high < f.rise) continue;
        if (on && 2 * low >= f.rise) continue;
        for (std::size_t r = blocks.begin(b); r < blocks.end(b, total); ++r) {
            const int h = height(r);
            if (!on && h >= f.rise) {
                on = true;
                start = r;
            } else if (on && 2 * h < f.rise) {
                on = false;
                if (r - start >= shortest) raised.emplace_back(start, r);
            }
        }
    }
    if (on && total - start >= shortest) raised.emplace_back(start, total);

    std::size_t previousEnd = 0;
    for (std::size_t i = 0; i < raised.size(); ++i) {
        Stretch s;
        s.key = key;
        s.raisedFrom = raised[i].first;
        s.from = raised[i].first;
        const std::size_t leftLimit =
            std::max(previousEnd, s.from > widenLimit ? s.from - widenLimit : 0);
        while (s.from > leftLimit && height(s.from - 1) > f.reach) --s.from;
        s.to = raised[i].second;
        const std::size_t nextStart = i + 1 < raised.size() ? raised[i + 1].first : total;
        const std::size_t rightLimit = std::min(nextStart, s.to + widenLimit);
        while (s.to < rightLimit && height(s.to) > f.reach) ++s.to;
        previousEnd = s.to;

        s.raisedTo = raised[i].second;
        std::int64_t sum = 0;
        for (std::size_t r = s.raisedFrom; r < s.raisedTo; ++r) sum += height(r);
        s.rise = static_cast<double>(sum) / static_cast<double>(s.raisedTo - s.raisedFrom);
        into.push_back(s);
    }
}

bool overlaps(const Stretch& s, SteadySpan span) {
    return s.from < span.end && span.begin < s.to;
}

double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Step 4 and 5: stretches into presses.
std::vector<DetectedPress> pressesOf(std::vector<Stretch>& stretches, const Heights& heights,
                                     std::size_t shortest, std::uint16_t keySet, int keyCount) {
    const std::size_t totalRows = heights.rows.size();
    std::sort(stretches.begin(), stretches.end(),
              [](const Stretch& a, const Stretch& b) { return a.from < b.from; });
    std::size_t longest = 0;
    for (const Stretch& s : stretches) longest = std::max(longest, s.to - s.from);
    std::vector<std::size_t> byRise(stretches.size());
    std::iota(byRise.begin(), byRise.end(), 0);
    std::stable_sort(byRise.begin(), byRise.end(), [&](std::size_t a, std::size_t b) {
        return stretches[a].rise > stretches[b].rise;
    });

    std::vector<DetectedPress> presses;
    std::vector<std::size_t> mainStretch;
    for (const std::size_t i : byRise) {
        Stretch& main = stretches[i];
        if (main.press >= 0) continue;
        main.press = static_cast<int>(presses.size());
        DetectedPress p;
        p.key = main.key;
        p.firstRow = main.from;
        p.endRow = main.to;
        p.steady = heights.steady(main.key, main.from, main.to);
        main.rise = heights.mean(main.key, p.steady.begin, p.steady.end);
        presses.push_back(p);
        mainStretch.push_back(i);
        // Stretches start in order and none is longer than `longest`.
        const SteadySpan steady = p.steady;
        const std::size_t lowestStart = steady.begin > longest ? steady.begin - longest : 0;
        auto j = static_cast<std::size_t>(
            std::lower_bound(stretches.begin(), stretches.end(), lowestStart,
                             [](const Stretch& s, std::size_t row) { return s.from < row; }) -
            stretches.begin());
        for (; j < stretches.size() && stretches[j].from < steady.end; ++j) {
            Stretch& other = stretches[j];
            if (other.press >= 0 || !overlaps(other, steady)) continue;
            other.press = main.press;
            other.rise = heights.mean(other.key, std::max(other.from, steady.begin),
                                      std::min(other.to, steady.end));
        }
    }

    // What each key rises by when it is the one pressed.
    std::vector<std::vector<double>> rises(static_cast<std::size_t>(keyCount));
    for (const std::size_t i : mainStretch)
        rises[static_cast<std::size_t>(stretches[i].key)].push_back(stretches[i].rise);
    std::vector<double> ownRise(static_cast<std::size_t>(keyCount));
    for (std::size_t k = 0; k < ownRise.size(); ++k) ownRise[k] = medianOf(rises[k]);

    std::vector<double> otherRise(presses.size(), 0);
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const Stretch& s = stretches[i];
        const auto pi = static_cast<std::size_t>(s.press);
        if (mainStretch[pi] == i) continue;
        const double full = rises[static_cast<std::size_t>(s.key)].empty()
                                ? stretches[mainStretch[pi]].rise
                                : ownRise[static_cast<std::size_t>(s.key)];
        if (s.rise >= secondFingerShare * full && s.rise > otherRise[pi]) {
            otherRise[pi] = s.rise;
            presses[pi].otherKey = s.key;
        }
    }

    for (std::size_t pi = 0; pi < presses.size(); ++pi) {
        DetectedPress& p = presses[pi];
        const Stretch& main = stretches[mainStretch[pi]];
        const bool cutAtStart = main.raisedFrom == 0;
        const bool cutAtEnd = main.to == totalRows && p.steady.end - p.steady.begin < shortest;
        if (cutAtStart || cutAtEnd)
            p.kind = DetectedPress::Kind::partial;
        else if (p.otherKey >= 0)
            p.kind = DetectedPress::Kind::twoKeys;
        else if (((keySet >> p.key) & 1U) == 0)
            p.kind = DetectedPress::Kind::outsideSet;
        if (p.kind != DetectedPress::Kind::twoKeys) p.otherKey = -1;
    }
    std::sort(presses.begin(), presses.end(), [](const DetectedPress& a, const DetectedPress& b) {
        return a.firstRow < b.firstRow;
    });
    return presses;
}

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

    // Steps 1 to 5.
    const double rate = rateOf(rows);
    const Blocks blocks = makeBlocks(rows, rate);
    const std::size_t windowBlocks =
        std::max<std::size_t>(1, rowsFor(floorWindowSeconds, rate) / blocks.rows);
    const std::size_t shortest = std::max(minimumPressRows, rowsFor(minimumPressSeconds, rate));
    const std::size_t widenLimit = std::max<std::size_t>(1, rowsFor(widenLimitSeconds, rate));
    std::vector<Stretch> stretches;
    std::vector<KeyFloor> floors;
    floors.reserve(keys);
    for (int k = 0; k < keyCount; ++k) {
        floors.push_back(followKey(blocks, k, keys, windowBlocks));
        findStretches(rows, blocks, floors.back(), k, shortest, widenLimit, stretches);
    }
    std::vector<DetectedPress> presses =
        pressesOf(stretches, Heights{rows, blocks, floors}, shortest, options.keySet, keyCount);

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
