/*
 * Feeds each report's key values and touch bits to per-key trackers, then turns a key's steady
 * extremes into margins to its threshold marker and a suggested threshold step inside the gap
 * between them.
 */
#include "tuning/core/touch_margins.h"

#include <algorithm>
#include <cmath>

namespace quor {

void TouchMarginTracker::addReport(std::span<const std::uint32_t> values, std::uint16_t touchMask) {
    const std::size_t count = std::min(values.size(), keys_.size());
    for (std::size_t k = 0; k < count; ++k) keys_[k].add(values[k], ((touchMask >> k) & 1U) != 0);
}

int thresholdStepNearest(double displayValue) {
    // Adding 0.5 before floor sends a tie upward: 20 / 8 = 2.5 becomes 3, whose marker is 24.
    return static_cast<int>(std::floor(displayValue / displayUnitsPerThresholdStep + 0.5));
}

KeyMargin touchMargin(const KeyExtremes& extremes, int threshold) {
    KeyMargin m;
    m.marker = thresholdMarker(threshold);
    if (extremes.lowestTouched)
        m.detectionMargin = static_cast<int>(*extremes.lowestTouched) - m.marker;
    if (extremes.highestUntouched)
        m.falseMargin = m.marker - static_cast<int>(*extremes.highestUntouched);
    if (!extremes.lowestTouched || !extremes.highestUntouched) return m;

    const int low = static_cast<int>(*extremes.highestUntouched);
    const int high = static_cast<int>(*extremes.lowestTouched);
    // When the highest untouched value reaches the lowest touched one, no marker can lie between
    // them.
    if (low >= high) {
        m.separation = Separation::overlap;
        return m;
    }
    // Whole steps strictly inside (low, high).
    const int firstStep = low / displayUnitsPerThresholdStep + 1;
    const int lastStep = (high - 1) / displayUnitsPerThresholdStep;
    if (firstStep > lastStep) {
        m.separation = Separation::noStepInGap;
        return m;
    }
    m.suggestedThreshold =
        std::clamp(thresholdStepNearest((low + high) / 2.0), firstStep, lastStep);
    m.separation = Separation::separated;
    return m;
}

}  // namespace quor
