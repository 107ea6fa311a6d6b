/*
 * Turns board-file JSON into a BoardDescription, starting from the default panel and overwriting
 * only the figures the file gives. Every check throws a BoardError naming the dotted field path,
 * and parseBoard turns any throw into the result's error text, so one bad field rejects the whole
 * file. Keys are read first, then faulty pads are settled against all keys' capacitances, then at
 * most one of presses or press_each picks the finger.
 */
#include "virtualkit/board_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "base/regular_file_reader.h"

namespace quor::virtualkit {
namespace {

using Json = nlohmann::json;

// What each pad adds to its sensor line, in pF.
constexpr std::array<double, keySlots> defaultPadPf{12.4, 10.9, 14.2, 9.8,  11.5, 13.1, 15.6, 10.2,
                                                    9.4,  12.8, 11.1, 13.9, 10.6, 14.7, 12.0, 9.9};
// A pressed key couples a little into its neighbours, well below any sensible threshold.
constexpr double neighbourCoupling = 0.08;

constexpr double maxValue = 65535;
constexpr int maxNoisePp = 199;
constexpr double maxPadPf = 10000;
// An open pad given no figure gets 0.2 pF and may be at most 0.3. A shorted pad must reach 10
// times the highest sound pad, and gets 20 times when none is given.
constexpr double openPadPf = 0.2;
constexpr double maxOpenPadPf = 0.3;
constexpr double shortFactor = 10;
constexpr double shortDefaultFactor = 20;
// A short on a panel with no sound pad still measures like one.
constexpr double minShortPadPf = 200;
// About eleven days: far beyond any session, far below where seconds lose precision.
constexpr double maxSeconds = 1e6;

// Carries one line of error text out of the parsing functions; parseBoard catches it, so it never
// leaves this file.
struct BoardError {
    std::string message;
};

[[noreturn]] void fail(const std::string& field, const std::string& what) {
    throw BoardError{field + ": " + what};
}

// %g keeps figures short: 0.3 prints as 0.3 and 10000 as 10000, without trailing zeros.
std::string figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string rangeText(double low, double high) {
    return "must be from " + figure(low) + " to " + figure(high);
}

// Any JSON number, integers included, is read as double. NaN and infinity are refused before the
// range test, and the message states the whole range rather than the bound that failed.
double number(const Json& value, const std::string& field, double low, double high) {
    if (!value.is_number()) fail(field, rangeText(low, high));
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < low || v > high) fail(field, rangeText(low, high));
    return v;
}

// Above 0 (a duration), at most high.
double positive(const Json& value, const std::string& field, double high) {
    // Zero passes number() with low 0, so it is refused separately with its own message.
    const double v = number(value, field, 0, high);
    if (v <= 0) fail(field, "must be above 0");
    return v;
}

int wholeNumber(const Json& value, const std::string& field, int low, int high) {
    const std::string what =
        "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    if (!value.is_number()) fail(field, what);
    const double v = value.get<double>();
    // v != floor(v) rejects fractions such as 2.5, while 2.0 in the file passes as 2; the range
    // test keeps the cast to int in range.
    if (!std::isfinite(v) || v != std::floor(v) || v < low || v > high) fail(field, what);
    return static_cast<int>(v);
}

// Returns null for a missing member, so an optional field is skipped and its default figure stays.
const Json* member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

const Json& required(const Json& object, const char* name, const std::string& field) {
    const Json* value = member(object, name);
    if (value == nullptr) fail(field + "." + name, "missing");
    return *value;
}

void requireObject(const Json& value, const std::string& field) {
    if (!value.is_object()) fail(field, "must be an object");
}

int key(const Json& value, const std::string& field) {
    if (!value.is_string()) fail(field, "must be a key name such as K00");
    // An empty result from channelIndex means the name is no key of the panel.
    const auto index = channelIndex(value.get_ref<const std::string&>());
    if (!index) fail(field, "no such key");
    return *index;
}

PadFault fault(const Json& value, const std::string& field) {
    const std::string what = "must be open, short or stuck_touch";
    if (!value.is_string()) fail(field, what);
    const auto& name = value.get_ref<const std::string&>();
    if (name == "open") return PadFault::open;
    if (name == "short") return PadFault::shorted;
    if (name == "stuck_touch") return PadFault::stuckTouch;
    // fail never returns, so no value is needed after it.
    fail(field, what);
}

// Records per key whether the file set pad_pf, so a fault's default capacitance never overrides a
// figure the file gave.
struct GivenKey {
    bool padPfGiven = false;
};

void readKey(const Json& given, const std::string& field, int k, KeyFigures& figures,
             GivenKey& seen) {
    requireObject(given, field);
    if (const Json* v = member(given, "idle"))
        figures.idle = number(*v, field + ".idle", 0, maxValue);
    if (const Json* v = member(given, "noise_pp"))
        figures.noisePp = wholeNumber(*v, field + ".noise_pp", 0, maxNoisePp);
    if (const Json* v = member(given, "signal"))
        figures.signal = number(*v, field + ".signal", 0, maxValue);
    if (const Json* v = member(given, "pad_pf")) {
        figures.padPf = positive(*v, field + ".pad_pf", maxPadPf);
        seen.padPfGiven = true;
    }
    if (const Json* v = member(given, "coupling")) {
        const std::string couplingField = field + ".coupling";
        requireObject(*v, couplingField);
        // A file that names some neighbours replaces the default leak into the others.
        figures.coupling.fill(0);
        for (const auto& [name, fraction] : v->items()) {
            const std::string entry = couplingField + "." + nameForMessage(name);
            const auto other = channelIndex(name);
            if (!other) fail(entry, "no such key");
            if (*other == k) fail(entry, "a key does not couple into itself");
            // Each named neighbour gets a fraction from 0 to 1; neighbours not named stay at 0
            // after the fill.
            figures.coupling[static_cast<std::size_t>(*other)] = number(fraction, entry, 0, 1);
        }
    }
    if (const Json* v = member(given, "fault")) figures.fault = fault(*v, field + ".fault");
}

// Pad capacitances the faults call for, once every key is known.
void settleFaultyPads(BoardDescription& board, const std::array<GivenKey, keySlots>& seen) {
    // Open and shorted pads are left out, so a short is measured against working pads only; a
    // stuck-touch pad still counts. With every pad open or shorted, highestSound stays 0.
    double highestSound = 0;
    for (const KeyFigures& figures : board.keys) {
        if (figures.fault != PadFault::open && figures.fault != PadFault::shorted)
            highestSound = std::max(highestSound, figures.padPf);
    }
    for (int k = 0; k < keySlots; ++k) {
        KeyFigures& figures = board.keys[static_cast<std::size_t>(k)];
        const bool given = seen[static_cast<std::size_t>(k)].padPfGiven;
        const std::string field = "keys." + channelName(k) + ".pad_pf";
        if (figures.fault == PadFault::open) {
            if (!given) figures.padPf = openPadPf;
            if (figures.padPf > maxOpenPadPf)
                fail(field, "an open pad must be at most " + figure(maxOpenPadPf));
        } else if (figures.fault == PadFault::shorted) {
            if (!given)
                figures.padPf =
                    std::clamp(shortDefaultFactor * highestSound, minShortPadPf, maxPadPf);
            if (figures.padPf < shortFactor * highestSound)
                fail(field, "a shorted pad must be at least " + figure(shortFactor) +
                                " times the highest sound pad (" +
                                figure(shortFactor * highestSound) + ")");
        }
    }
}

void readPresses(const Json& list, BoardDescription& board) {
    if (!list.is_array()) fail("presses", "must be a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string field = "presses[" + std::to_string(i) + "]";
        const Json& entry = list[i];
        requireObject(entry, field);
        Press press;
        press.key = key(required(entry, "key", field), field + ".key");
        press.at = number(required(entry, "at", field), field + ".at", 0, maxSeconds);
        press.duration = positive(required(entry, "for", field), field + ".for", maxSeconds);
        board.presses.push_back(press);
    }
}

void readPressEach(const Json& given, BoardDescription& board) {
    requireObject(given, "press_each");
    PressEach& each = board.pressEach;
    each.idle = number(required(given, "idle", "press_each"), "press_each.idle", 0, maxSeconds);
    each.press = positive(required(given, "press", "press_each"), "press_each.press", maxSeconds);
    each.gap = number(required(given, "gap", "press_each"), "press_each.gap", 0, maxSeconds);
}

// Line and column (from 1) of the byte at `offset` (from 0).
std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, offset - lineStart + 1};
}

BoardDescription parse(std::string_view text) {
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        // The parser counts the offending byte from 1.
        const auto [line, column] = lineAndColumn(text, error.byte > 0 ? error.byte - 1 : 0);
        throw BoardError{"not JSON: syntax error at line " + std::to_string(line) + ", column " +
                         std::to_string(column)};
    }
    if (!root.is_object()) throw BoardError{"not a board: the file must hold one JSON object"};

    // The file's figures land on the default panel, but the default tour is dropped: a file with
    // neither presses nor press_each means nobody touches.
    BoardDescription board = defaultBoard();
    board.finger = BoardDescription::Finger::nobody;
    // seen is indexed like board.keys, so each entry follows its key.
    std::array<GivenKey, keySlots> seen{};
    if (const Json* keys = member(root, "keys")) {
        requireObject(*keys, "keys");
        for (const auto& [name, given] : keys->items()) {
            const std::string field = "keys." + nameForMessage(name);
            const auto k = channelIndex(name);
            if (!k) fail(field, "no such key");
            const auto i = static_cast<std::size_t>(*k);
            readKey(given, field, *k, board.keys[i], seen[i]);
        }
    }
    // Runs after every key is read, because a short's bound depends on all the sound pads; keys
    // the file does not name are settled too.
    settleFaultyPads(board, seen);

    const Json* presses = member(root, "presses");
    const Json* pressEach = member(root, "press_each");
    // Both present is refused even when each is valid, so the finger is never ambiguous.
    if (presses != nullptr && pressEach != nullptr)
        fail("press_each", "cannot be given together with presses");
    if (presses != nullptr) {
        readPresses(*presses, board);
        board.finger = BoardDescription::Finger::script;
    } else if (pressEach != nullptr) {
        readPressEach(*pressEach, board);
        board.finger = BoardDescription::Finger::eachOnce;
    }
    return board;
}

}  // namespace

BoardDescription defaultBoard() {
    BoardDescription board;
    for (int k = 0; k < keySlots; ++k) {
        KeyFigures& figures = board.keys[static_cast<std::size_t>(k)];
        // Key 2 gets idle 2 + 6 % 5 = 3 and signal 120 + 74 % 61 = 133. Idles stay within 2 to 6
        // and signals within 120 to 180.
        figures.idle = 2 + (k * 3) % 5;
        figures.noisePp = 4;
        figures.signal = 120 + (k * 37) % 61;
        figures.padPf = defaultPadPf[static_cast<std::size_t>(k)];
        // Each key leaks 0.08 of its signal into the keys beside it; keys 0 and 15 have one
        // neighbour each.
        if (k > 0) figures.coupling[static_cast<std::size_t>(k - 1)] = neighbourCoupling;
        if (k + 1 < keySlots) figures.coupling[static_cast<std::size_t>(k + 1)] = neighbourCoupling;
    }
    board.finger = BoardDescription::Finger::tour;
    return board;
}

BoardResult parseBoard(std::string_view text) {
    BoardResult result;
    try {
        result.board = parse(text);
    } catch (const BoardError& error) {
        result.error = error.message;
    } catch (const Json::exception& error) {
        // Not expected after the checks above; still a message, never a crash.
        result.error = std::string("not a board: ") + error.what();
    }
    return result;
}

BoardResult readBoardFile(const std::filesystem::path& path) {
    std::string bytes;
    // A failed read gives the reader's reason as the error, and nothing is parsed.
    const ReadError error = readSmallFile(path, maxBoardFileBytes, bytes);
    if (!error.ok()) {
        BoardResult result;
        result.error = error.reason();
        return result;
    }
    return parseBoard(bytes);
}

}  // namespace quor::virtualkit
