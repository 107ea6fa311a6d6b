#pragma once
// The touch panel in front of the virtual chip: what each pad reads at rest, how much it jitters,
// how far a finger raises it, how much of that leaks into other pads, the pad's own capacitance,
// the faults a real panel can have, and when a finger touches. A board file describes one in
// JSON; defaultBoard() is the panel the virtual kit has without a file. Plain C++, no Qt.
//
// Board file:
//   {"keys": {"K00": {"idle": 6, "noise_pp": 4, "signal": 90, "pad_pf": 12.5,
//                     "coupling": {"K01": 0.2}, "fault": "open"}, ...},
//    "presses": [{"key": "K00", "at": 5.0, "for": 2.0}, ...],
//    "press_each": {"idle": 5.0, "press": 2.0, "gap": 1.0}}
// Keys and fields not given keep the default panel's figures; unknown fields are ignored.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/key_names.h"

namespace quor::virtualkit {

inline constexpr int keySlots = 16;

enum class PadFault {
    none,
    open,        // no pad on the line: no signal, no coupling, almost no capacitance
    shorted,     // line tied to ground: huge capacitance, the value never leaves idle
    stuckTouch,  // the chip reports the key touched whatever the value says
};

struct KeyFigures {
    double idle = 0;    // value with nobody touching, display units
    int noisePp = 0;    // peak to peak of the integer jitter on every scan
    double signal = 0;  // rise of a full touch at the chip's start sensitivity
    double padPf = 0;   // the pad's capacitance as the chip measures it
    // coupling[j]: fraction of this key's signal that shows on key j while this key is pressed.
    std::array<double, keySlots> coupling{};
    PadFault fault = PadFault::none;
};

struct Press {
    int key = 0;
    double at = 0;        // seconds from power-on
    double duration = 0;  // seconds, rise and fall included
};

struct PressEach {
    double idle = 0;   // untouched seconds before the first press
    double press = 0;  // seconds each key is pressed
    double gap = 0;    // seconds between two presses
};

struct BoardDescription {
    enum class Finger {
        tour,      // the default panel's endless round of the enabled keys, a second a visit
        script,    // `presses`, as listed
        eachOnce,  // `pressEach`: every enabled key once, in order
        nobody,    // nobody touches
    };
    std::array<KeyFigures, keySlots> keys{};
    Finger finger = Finger::nobody;
    std::vector<Press> presses;
    PressEach pressEach;
};

// The panel of the kit without a board file.
BoardDescription defaultBoard();

struct BoardResult {
    std::optional<BoardDescription> board;
    std::string error;  // one line naming the field at fault when board is empty
};

// Board file text to a board. A shorted pad given no capacitance gets 20 times the highest sound
// pad, an open one 0.2 pF.
BoardResult parseBoard(std::string_view text);

// Larger than any sensible board file.
inline constexpr std::size_t maxBoardFileBytes = 1024 * 1024;

// Reads (through the bounded reader of regular files) and parses a board file; the error is the
// reason alone, without the path.
BoardResult readBoardFile(const std::filesystem::path& path);

}  // namespace quor::virtualkit
