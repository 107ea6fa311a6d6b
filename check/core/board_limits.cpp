/*
 * Turns a known-good board's measurements into limits, writes them as JSON and reads edited JSON
 * back. learnLimits derives each key's ranges from its idle spread and pad capacitance, rounded to
 * four decimals. limitsJson writes every range a key has, plus touch_never. parseLimits rebuilds
 * the same structure and returns the first bad field as one line of text instead of throwing.
 */
#include "check/core/board_limits.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "base/key_names.h"

namespace quor {
namespace {

using Json = nlohmann::json;

// A noise limit below this would fail a good board on one unlucky count.
constexpr double lowestNoiseLimit = 2.0;

// Limits are read and edited by people: four decimals say all a measurement can.
double rounded(double value) {
    // For example, 12.40004 becomes 12.4; std::round sends halves away from zero.
    return std::round(value * 10000.0) / 10000.0;
}

Json rangeJson(const LimitRange& range) {
    return Json::array({rounded(range.low), rounded(range.high)});
}

struct FieldError {
    std::string text;
};

// The shape is checked before reading, so get<double> is only called on numbers; integer JSON
// numbers are accepted and converted.
LimitRange readRange(const Json& value, const std::string& field) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        throw FieldError{field + ": must be [low, high] with low <= high"};
    const LimitRange range{value[0].get<double>(), value[1].get<double>()};
    if (!std::isfinite(range.low) || !std::isfinite(range.high) || range.low > range.high)
        throw FieldError{field + ": must be [low, high] with low <= high"};
    return range;
}

// Only the four known fields are read and other members are ignored; an absent range leaves its
// check unmade, and an absent touch_never stays false.
KeyLimits readKey(const Json& value, const std::string& field) {
    if (!value.is_object()) throw FieldError{field + ": must be an object"};
    KeyLimits key;
    if (const auto it = value.find("idle_mean"); it != value.end())
        key.idleMean = readRange(*it, field + ".idle_mean");
    if (const auto it = value.find("noise_pp"); it != value.end())
        key.noisePp = readRange(*it, field + ".noise_pp");
    if (const auto it = value.find("pad_pf"); it != value.end())
        key.padPf = readRange(*it, field + ".pad_pf");
    if (const auto it = value.find("touch_never"); it != value.end()) {
        if (!it->is_boolean()) throw FieldError{field + ".touch_never: must be true or false"};
        key.touchNever = it->get<bool>();
    }
    return key;
}

}  // namespace

BoardLimits learnLimits(const std::string& model, const std::vector<KeyMeasurement>& keys,
                        double tolerancePercent) {
    BoardLimits limits;
    limits.model = model;
    // A negative tolerance is treated as zero, which gives a zero-width pad range.
    const double tolerance = std::max(tolerancePercent, 0.0) / 100.0;
    for (const KeyMeasurement& m : keys) {
        // A key measured twice takes its later measurement's fields but keeps an earlier pad range
        // if the later one has none.
        KeyLimits& key = limits.keys[m.key];
        const double noise = m.idleMax - m.idleMin;
        // For example, idle min 5 and max 9 give noise 4, idle_mean [1, 13] and noise_pp [0, 8];
        // noise 0.5 would give 1, which is raised to the floor of 2.
        key.idleMean = LimitRange{rounded(m.idleMin - noise), rounded(m.idleMax + noise)};
        key.noisePp = LimitRange{0.0, rounded(std::max(2.0 * noise, lowestNoiseLimit))};
        if (m.padPf) {
            const double a = *m.padPf * (1.0 - tolerance);
            const double b = *m.padPf * (1.0 + tolerance);
            // At 12.4 pF and 15 percent this gives [10.54, 14.26]; min and max keep low <= high
            // even for a negative reading.
            key.padPf = LimitRange{rounded(std::min(a, b)), rounded(std::max(a, b))};
        }
        key.touchNever = true;
    }
    return limits;
}

std::string limitsJson(const BoardLimits& limits) {
    Json keys = Json::object();
    for (const auto& [k, key] : limits.keys) {
        Json entry = Json::object();
        if (key.idleMean) entry["idle_mean"] = rangeJson(*key.idleMean);
        if (key.noisePp) entry["noise_pp"] = rangeJson(*key.noisePp);
        if (key.padPf) entry["pad_pf"] = rangeJson(*key.padPf);
        entry["touch_never"] = key.touchNever;
        // nlohmann::json orders object members by their name text, so the file's order follows the
        // names.
        keys[channelName(k)] = entry;
    }
    Json root = Json::object();
    root["model"] = limits.model;
    root["keys"] = keys;
    return root.dump(2) + "\n";
}

std::variant<BoardLimits, std::string> parseLimits(std::string_view text) {
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        return "not JSON: syntax error at byte " + std::to_string(error.byte);
    } catch (const Json::exception&) {
        // The one other failure of the parser: a number beyond any double.
        return std::string("not JSON: a number out of range");
    }
    try {
        if (!root.is_object()) throw FieldError{"the file must hold a JSON object"};
        BoardLimits limits;
        if (const auto it = root.find("model"); it != root.end()) {
            if (!it->is_string()) throw FieldError{"model: must be a model name"};
            limits.model = it->get<std::string>();
        }
        const auto keys = root.find("keys");
        if (keys == root.end()) throw FieldError{"keys: missing"};
        if (!keys->is_object()) throw FieldError{"keys: must be an object"};
        // An empty keys object is accepted; checkBoard then lists every measured key as having no
        // limits.
        for (const auto& [name, value] : keys->items()) {
            const std::optional<int> k = channelIndex(name);
            if (!k) throw FieldError{"keys." + nameForMessage(name) + ": no such key"};
            limits.keys[*k] = readKey(value, "keys." + name);
        }
        return limits;
    } catch (const FieldError& error) {
        return error.text;
    }
}

}  // namespace quor
