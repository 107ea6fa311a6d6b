#pragma once
// Finding the presses of a touch pass in its rows (touch_pass_presses.cpp says how).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tuning/core/touch_pass.h"

namespace quor {

// The rows' rate, from their first and last time (a fallback when their times say nothing).
double touchPassRowsPerSecond(const TouchPassRows& rows);
// Rows that `seconds` take at `rowsPerSecond`, rounded up.
std::size_t rowsFor(double seconds, double rowsPerSecond);

// Each key's lowest and highest value in each block of about 20 ms of rows: what later steps
// look at before they look at rows.
struct RowBlocks {
    std::size_t rows = 1;  // rows a block
    std::size_t count = 0;
    std::vector<std::uint8_t> low;   // [block * keys + key]
    std::vector<std::uint8_t> high;  // [block * keys + key]

    std::size_t begin(std::size_t b) const { return b * rows; }
    std::size_t end(std::size_t b, std::size_t total) const {
        return std::min(total, (b + 1) * rows);
    }
};

RowBlocks makeRowBlocks(const TouchPassRows& rows, double rowsPerSecond);

// Every press the rows hold, in time order, with its kind; presses of keys outside keySet are
// outsideSet. `blocks` are the rows' blocks at `rowsPerSecond`.
std::vector<DetectedPress> findPresses(const TouchPassRows& rows, const RowBlocks& blocks,
                                       double rowsPerSecond, std::uint16_t keySet);

}  // namespace quor
