#pragma once
// Touch margins: how far each key's touched and untouched values stay from its threshold
// marker, and the threshold that would sit in the middle of the gap between them.
//
// Values are the key chart's display values (1..199); the marker of threshold t is drawn at
// 8 * t on that scale, so one threshold step is 8 display units.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "tuning/core/touch_runs.h"

namespace quor {

inline constexpr int marginKeyCount = 16;
inline constexpr int displayUnitsPerThresholdStep = 8;

// The range of the threshold register (8 bits).
inline constexpr int lowestThreshold = 0;
inline constexpr int highestThreshold = 255;

inline constexpr int thresholdMarker(int threshold) {
    return displayUnitsPerThresholdStep * threshold;
}

// The step whose marker lies nearest `displayValue`, the higher one on a tie.
int thresholdStepNearest(double displayValue);

// Collects, per key, the steady parts of a stream of key-values reports, live or from a
// recording (see touch_runs.h): the rise into a press and the fall out of it are left out.
class TouchMarginTracker {
  public:
    void reset() { keys_ = {}; }
    // values[k] is key k's display value; keys beyond values.size() are left alone.
    void addReport(std::span<const std::uint32_t> values, std::uint16_t touchMask);
    KeyExtremes key(int k) const { return keys_.at(static_cast<std::size_t>(k)).extremes(); }

  private:
    std::array<SteadyExtremesTracker, marginKeyCount> keys_{};
};

enum class Separation {
    separated,      // a whole threshold step lies between untouched and touched values
    noStepInGap,    // they do not overlap, but the gap is too narrow for a whole step
    overlap,        // no threshold separates them
    notEnoughData,  // no touched or no untouched report yet
};

struct KeyMargin {
    int marker = 0;                      // 8 * current threshold
    std::optional<int> detectionMargin;  // lowest steady touched - marker
    std::optional<int> falseMargin;      // marker - highest steady untouched
    Separation separation = Separation::notEnoughData;
    std::optional<int> suggestedThreshold;  // set when separated
};

// A key is detected above its marker and released at or below it, so a suggestion t must keep
// highest untouched < 8t < lowest touched; of those steps the one nearest the middle of the gap
// is taken (the higher one on a tie, which favours noise immunity).
KeyMargin touchMargin(const KeyExtremes& extremes, int threshold);

}  // namespace quor
