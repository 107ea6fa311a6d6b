/*
 * Keeps a sorted list of covered row runs for each pixel column in a fixed range. uncovered() cuts
 * the covered runs out of a requested run, and cover() merges a new run into the list, so a caller
 * asks first and then covers the rows it drew. splitFillPays weighs filling the uncovered pieces
 * against filling the whole run.
 */
#include "waveform/core/column_cover.h"

#include <algorithm>

namespace quor {

ColumnCover::ColumnCover(int first, int count)
    : first_(first), columns_(static_cast<std::size_t>(std::max(count, 0))) {}

const std::vector<ColumnCover::Rows>* ColumnCover::column(int x) const {
    // A column outside the range gives null: uncovered then treats nothing as covered, and cover
    // ignores it.
    if (x < first_ || x - first_ >= static_cast<int>(columns_.size())) return nullptr;
    return &columns_[static_cast<std::size_t>(x - first_)];
}

void ColumnCover::uncovered(int x, Rows rows, std::vector<Rows>& parts) const {
    parts.clear();
    if (rows.top >= rows.bottom) return;
    const std::vector<Rows>* covered = column(x);
    if (!covered) {
        parts.push_back(rows);
        return;
    }
    // Example: rows 0..10 with covered {2,4} and {6,8} give parts {0,2}, {4,6} and {8,10}.
    int from = rows.top;
    for (const Rows& c : *covered) {
        if (c.bottom <= from) continue;
        if (c.top >= rows.bottom) break;
        if (c.top > from) parts.push_back({from, c.top});
        from = c.bottom;
        if (from >= rows.bottom) return;
    }
    parts.push_back({from, rows.bottom});
}

void ColumnCover::cover(int x, Rows rows) {
    if (rows.top >= rows.bottom || !column(x)) return;
    std::vector<Rows>& covered = columns_[static_cast<std::size_t>(x - first_)];
    // The first run that touches or lies below `rows`, and the first one past it.
    auto begin = std::find_if(covered.begin(), covered.end(),
                              [&](const Rows& c) { return c.bottom >= rows.top; });
    auto end =
        std::find_if(begin, covered.end(), [&](const Rows& c) { return c.top > rows.bottom; });
    // Nothing overlaps or touches, so inserting before begin keeps the list sorted.
    if (begin == end) {
        covered.insert(begin, rows);
        return;
    }
    begin->top = std::min(begin->top, rows.top);
    begin->bottom = std::max((end - 1)->bottom, rows.bottom);
    covered.erase(begin + 1, end);
}

namespace {

// A rectangle's own cost is about that of sixteen rows.
constexpr int rowsPerRectCost = 16;

int rowCount(const std::vector<ColumnCover::Rows>& parts) {
    int n = 0;
    for (ColumnCover::Rows r : parts) n += r.bottom - r.top;
    return n;
}

}  // namespace

bool splitFillPays(ColumnCover::Rows rows, const std::vector<ColumnCover::Rows>& before,
                   const std::vector<ColumnCover::Rows>& at) {
    // Example: rows 0..20 cost 36 in one fill. Two parts of 3 rows each cost 32 + 6 = 38, so the
    // split does not pay.
    const int whole = rowsPerRectCost + rows.bottom - rows.top;
    const int split = rowsPerRectCost * static_cast<int>(before.size() + at.size()) +
                      rowCount(before) + rowCount(at);
    return split < whole;
}

}  // namespace quor
