#include "virtualkit/key_signals.h"

#include <algorithm>
#include <cmath>

namespace quor::virtualkit {
namespace {

// One visit of the finger: press, hold, lift, then a pause before the next key.
constexpr double visitSeconds = 1.0;
constexpr double riseSeconds = 0.12;
constexpr double holdSeconds = 0.45;
constexpr double fallSeconds = 0.12;
// A pressed key couples a little into its neighbours, well below any sensible threshold.
constexpr double crosstalk = 0.08;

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

int idleOffset(int key) {
    return 2 + (key * 3) % 5;
}

}  // namespace

KeySignals::KeySignals(std::uint32_t seed) : random_(seed) {}

int KeySignals::fingerPeak(int key) {
    return 120 + (key * 37) % 61;
}

void KeySignals::setOverride(int key, std::optional<int> value) {
    if (key < 0 || key >= keySlots) return;
    override_[static_cast<std::size_t>(key)] = value;
}

double KeySignals::fingerLevel(double t, int key, std::uint16_t enabledMask) const {
    int enabledCount = 0;
    for (int k = 0; k < keySlots; ++k) enabledCount += (enabledMask >> k) & 1;
    if (!fingerEnabled_ || enabledCount == 0 || t < 0) return 0.0;
    const auto visit = static_cast<long long>(std::floor(t / visitSeconds));
    const double phase = t - static_cast<double>(visit) * visitSeconds;
    int nth = static_cast<int>(visit % enabledCount);
    int visited = 0;
    for (int k = 0; k < keySlots; ++k) {
        if (((enabledMask >> k) & 1) == 0) continue;
        if (nth-- == 0) {
            visited = k;
            break;
        }
    }
    const double press = pressShape(phase);
    if (key == visited) return press * fingerPeak(key);
    if (key == visited - 1 || key == visited + 1) return press * crosstalk * fingerPeak(visited);
    return 0.0;
}

KeyValues KeySignals::differences(double t, std::uint16_t enabledMask, double gain) {
    KeyValues values{};
    std::uniform_int_distribution<int> jitter(-noise_, noise_);
    for (int k = 0; k < keySlots; ++k) {
        // Draw for every slot, scanned or not, so enabling a key does not shift the others' noise.
        const int n = jitter(random_);
        if (((enabledMask >> k) & 1) == 0) continue;
        const auto& pinned = override_[static_cast<std::size_t>(k)];
        double v = pinned ? *pinned : idleOffset(k) + n + gain * fingerLevel(t, k, enabledMask);
        v = std::clamp(std::round(v), 0.0, 65535.0);
        values[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(v);
    }
    return values;
}

}  // namespace quor::virtualkit
