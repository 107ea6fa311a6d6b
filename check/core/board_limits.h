#pragma once
// What a good board measures, key by key: the limits a built board is checked against, learnt
// from a known-good board and kept as a JSON file that a person may edit:
//
//   {
//     "model": "QuorK3A",
//     "keys": {
//       "K00": {"idle_mean": [3.5, 10.5], "noise_pp": [0, 8], "pad_pf": [10.54, 14.26],
//               "touch_never": true},
//       ...
//     }
//   }
//
// Each range is [low, high], inclusive, in display units (idle mean, noise peak to peak) or pF.
// A check whose field is left out is not made for that key.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quor {

struct LimitRange {
    double low = 0;
    double high = 0;
    bool holds(double value) const { return value >= low && value <= high; }
    friend bool operator==(const LimitRange&, const LimitRange&) = default;
};

struct KeyLimits {
    std::optional<LimitRange> idleMean;
    std::optional<LimitRange> noisePp;
    std::optional<LimitRange> padPf;
    bool touchNever = false;
    friend bool operator==(const KeyLimits&, const KeyLimits&) = default;
};

struct BoardLimits {
    std::string model;              // the chip model the limits were learnt on
    std::map<int, KeyLimits> keys;  // by key index (channelName order)
    friend bool operator==(const BoardLimits&, const BoardLimits&) = default;
};

// What was measured of one key with nobody touching.
struct KeyMeasurement {
    int key = -1;
    std::size_t rows = 0;  // key-value reports read
    double idleMean = 0;
    double idleMin = 0;
    double idleMax = 0;
    std::size_t touchRows = 0;  // reports with the key's touch bit set
    std::optional<double> padPf;
};

inline constexpr double defaultTolerancePercent = 15.0;

// Limits that a board like the measured one passes: pad capacitance within +/- tolerance of the
// measured value, idle mean within the measured range widened by the noise on both sides, noise
// at most twice the measured (never below 2 display units), touch bits never set.
BoardLimits learnLimits(const std::string& model, const std::vector<KeyMeasurement>& keys,
                        double tolerancePercent = defaultTolerancePercent);

// The limits as the JSON file holds them, keys in order, two spaces of indent, ending in a line
// end.
std::string limitsJson(const BoardLimits& limits);

// The file's text to limits, or one line naming the field that is wrong
// ("keys.K03.pad_pf: must be [low, high] with low <= high").
std::variant<BoardLimits, std::string> parseLimits(std::string_view text);

}  // namespace quor
