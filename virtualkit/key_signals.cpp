/*
 * Turns the board description into each key's difference value at a synthetic time. pressLevels
 * decides how deep the finger presses each key. differences adds each pressed pad's signal to
 * itself and its coupled leak to the others, then puts an idle offset and a noise draw on every
 * scanned key. The random engine is the only state that moves between calls, and each call draws
 * once per slot, so the same seed and the same sequence of calls give the same values.
 */
#include "virtualkit/key_signals.h"

#include <algorithm>
#include <cmath>

namespace quor::virtualkit {
namespace {

// One visit of the default finger: press, hold, lift, then a pause before the next key.
constexpr double visitSeconds = 1.0;
// A default visit takes 0.69 s in all: 0.12 s rise, 0.45 s hold and 0.12 s fall, leaving 0.31 s of
// each 1 s visit untouched.
constexpr double riseSeconds = 0.12;
constexpr double holdSeconds = 0.45;
constexpr double fallSeconds = 0.12;

// A cubic ease from 0 to 1 with flat ends; input outside 0..1 is clamped, so 1.5 gives 1.
double smoothStep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

double pressShape(double phase) {
    if (phase < riseSeconds) return smoothStep(phase / riseSeconds);
    phase -= riseSeconds;
    if (phase < holdSeconds) return 1.0;
    phase -= holdSeconds;
    if (phase < fallSeconds) return 1.0 - smoothStep(phase / fallSeconds);
    return 0.0;
}

// A press from `at` lasting `duration`, rise and fall inside it; a short press never reaches
// full depth for long but still rises and falls smoothly.
double pressAt(double t, double at, double duration) {
    if (t < at || t > at + duration) return 0.0;
    // The edge shrinks for presses shorter than two rises: a 0.1 s press gets 0.05 s edges and
    // reaches full depth only at its midpoint.
    const double edge = std::min(riseSeconds, duration / 2);
    return std::min(smoothStep((t - at) / edge), smoothStep((at + duration - t) / edge));
}

// The nth enabled key (n counted from 0), or -1.
int nthEnabled(std::uint16_t enabledMask, long long nth) {
    // Walks the set bits from key 0 upward, counting nth down; with mask 0b1011 and nth 2 it
    // returns key 3.
    for (int k = 0; k < keySlots; ++k) {
        if (((enabledMask >> k) & 1) == 0) continue;
        if (nth-- == 0) return k;
    }
    return -1;
}

// Open and shorted pads take no finger signal and leak none into their neighbours.
bool silent(PadFault fault) {
    return fault == PadFault::open || fault == PadFault::shorted;
}

}  // namespace

KeySignals::KeySignals(std::uint32_t seed, BoardDescription board)
    : random_(seed), board_(std::move(board)) {
    for (int k = 0; k < keySlots; ++k) {
        if (board_.keys[static_cast<std::size_t>(k)].fault == PadFault::stuckTouch)
            stuck_ |= static_cast<std::uint16_t>(1u << k);
    }
}

void KeySignals::setNoise(int amplitude) {
    // Stored as peak-to-peak; a negative amplitude becomes 0, which makes every draw 0.
    const int pp = 2 * std::max(amplitude, 0);
    for (KeyFigures& figures : board_.keys) figures.noisePp = pp;
}

void KeySignals::setOverride(int key, std::optional<int> value) {
    if (key < 0 || key >= keySlots) return;
    override_[static_cast<std::size_t>(key)] = value;
}

std::array<double, keySlots> KeySignals::pressLevels(double t, std::uint16_t enabledMask) const {
    std::array<double, keySlots> levels{};
    if (!fingerEnabled_ || t < 0) return levels;
    int enabledCount = 0;
    for (int k = 0; k < keySlots; ++k) enabledCount += (enabledMask >> k) & 1;
    using Finger = BoardDescription::Finger;
    switch (board_.finger) {
        case Finger::tour: {
            if (enabledCount == 0) break;
            // Visit n presses enabled key n modulo the count. With keys 0, 1 and 3 enabled, t =
            // 5.3 gives visit 5, key 3 and phase 0.3, which falls in the hold, so the level is 1.
            const auto visit = static_cast<long long>(std::floor(t / visitSeconds));
            const double phase = t - static_cast<double>(visit) * visitSeconds;
            const int key = nthEnabled(enabledMask, visit % enabledCount);
            levels[static_cast<std::size_t>(key)] = pressShape(phase);
            break;
        }
        case Finger::script:
            for (const Press& press : board_.presses) {
                auto& level = levels[static_cast<std::size_t>(press.key)];
                level = std::max(level, pressAt(t, press.at, press.duration));
            }
            break;
        case Finger::eachOnce: {
            const PressEach& each = board_.pressEach;
            const double period = each.press + each.gap;
            // Each enabled key is pressed once after the idle wait, one period apart; once nth
            // reaches the enabled count the finger stays away. With idle 2, press 0.5 and gap 0.5,
            // t = 3.2 gives nth 1, start 3 and level 1, while t = 3.7 falls in the gap and gives
            // 0.
            if (enabledCount == 0 || t < each.idle || period <= 0) break;
            const auto nth = static_cast<long long>(std::floor((t - each.idle) / period));
            if (nth >= enabledCount) break;
            const double start = each.idle + static_cast<double>(nth) * period;
            const int key = nthEnabled(enabledMask, nth);
            levels[static_cast<std::size_t>(key)] = pressAt(t, start, each.press);
            break;
        }
        case Finger::nobody:
            break;
    }
    return levels;
}

KeyValues KeySignals::differences(double t, std::uint16_t enabledMask, double gain) {
    const std::array<double, keySlots> pressed = pressLevels(t, enabledMask);
    // What the finger adds to each key: its own press and what pressed keys leak into it.
    std::array<double, keySlots> rise{};
    for (int p = 0; p < keySlots; ++p) {
        const double press = pressed[static_cast<std::size_t>(p)];
        const KeyFigures& source = board_.keys[static_cast<std::size_t>(p)];
        if (press == 0.0 || silent(source.fault)) continue;
        rise[static_cast<std::size_t>(p)] += press * source.signal;
        for (int k = 0; k < keySlots; ++k) {
            const double coupling = source.coupling[static_cast<std::size_t>(k)];
            if (k != p && coupling != 0.0)
                rise[static_cast<std::size_t>(k)] += press * coupling * source.signal;
        }
    }

    KeyValues values{};
    for (int k = 0; k < keySlots; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const KeyFigures& figures = board_.keys[i];
        // Draw for every slot, scanned or not, so enabling a key does not shift the others' noise.
        const int low = -(figures.noisePp / 2);
        // A pp of 6 draws from -3..3; an odd pp such as 5 draws from -2..3.
        const int n = std::uniform_int_distribution<int>(low, low + figures.noisePp)(random_);
        if (((enabledMask >> k) & 1) == 0) continue;
        double v;
        // An override ignores noise, finger and fault; a shorted pad reads its idle value flat; an
        // open pad gets idle plus noise but no finger.
        if (override_[i]) {
            v = *override_[i];
        } else if (figures.fault == PadFault::shorted) {
            v = figures.idle;
        } else {
            const double finger = silent(figures.fault) ? 0.0 : rise[i];
            v = figures.idle + n + gain * finger;
        }
        // Rounded to the nearest integer and held within 16 bits, so a large gain cannot wrap.
        v = std::clamp(std::round(v), 0.0, 65535.0);
        values[i] = static_cast<std::uint16_t>(v);
    }
    return values;
}

}  // namespace quor::virtualkit
