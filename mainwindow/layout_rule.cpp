/*
 * Derives every width-dependent x position of the main window from the outer width, checks a
 * result for overlaps, and searches for the narrowest width from which the rule fits. Most
 * positions step from d = W - 185 by d/19, d/18 or d/17 with fixed pixel corrections. The check
 * boxes follow the key columns and the legend follows the separator. narrowestFittingWidth runs
 * the other two functions for each width it tries.
 */
#include "mainwindow/layout_rule.h"

#include <algorithm>
#include <cmath>

namespace quor {

namespace {
constexpr int rightGroupWidth = 185;
constexpr int valueLabelWidth = 37;
constexpr int separatorWidth = 4;
constexpr int legendTagOffset = 6;  // from the separator's left
constexpr int legendTagWidth = 30;
constexpr int legendMargin = 2;
// Widths beyond this one all fit: the columns only spread further apart.
constexpr int widestChecked = 4000;
// The chart's value-axis label separation; the label columns start three of them in.
constexpr int labelSeparation = 10;

int truncated(double value) {
    return static_cast<int>(std::trunc(value));
}
}  // namespace

WidthLayout computeWidthLayout(int outerWidth, int keyBoxWidth) {
    const int w = outerWidth;
    // At the design width 1101, d = 916 and the chart is 886 wide.
    const int d = w - rightGroupWidth;
    const int s = labelSeparation;
    WidthLayout out;
    out.rightColumnLeft = w - 215;
    out.chartWidth = w - 215;

    auto& x = out.valueLabelLeft;
    // At d = 916 this is trunc(30 + 79.65) = 109, and x[1] = 109 + 916/19 = 157.
    x[0] = truncated(3 * s + d * 2.0 / 23);
    x[1] = x[0] + d / 19;
    x[2] = x[1] + d / 19 - 2;
    x[3] = x[2] + d / 19;
    x[4] = x[3] + d / 18 - 4;
    x[5] = x[4] + d / 18 - 6;
    x[6] = x[5] + d / 18 - 3;
    x[7] = truncated(x[6] + d * 2.0 / 39);
    x[8] = x[7] + d / 18 - 5;
    x[9] = x[8] + d / 18 - 5;
    x[10] = x[9] + d / 18 - 3;
    x[11] = x[10] + d / 18 - 7;
    x[12] = x[11] + d / 18 - 5;
    x[13] = x[12] + d / 18 - 5;
    x[14] = x[13] + d / 18 - 4;
    x[15] = x[14] + d / 18 - 5;

    auto& e = out.keyColumnLeft;
    // At d = 916 this is 10 + 70 + 5 = 85, and the steps below end at e[15] = 809.
    e[0] = s + d / 13 + 5;
    e[1] = e[0] + d / 18;
    e[2] = e[1] + d / 18;
    e[3] = e[2] + d / 18 - 5;
    e[4] = e[3] + d / 18;
    e[5] = e[4] + d / 18;
    e[6] = e[5] + d / 18 - 3;
    e[7] = e[6] + d / 18;
    e[8] = e[7] + d / 18 - 4;
    e[9] = e[8] + d / 18 - 4;
    e[10] = e[9] + d / 17 - 5;
    e[11] = e[10] + d / 17 - 4;
    e[12] = e[11] + d / 17 - 5;
    e[13] = e[12] + d / 18 - 5;
    e[14] = e[13] + d / 18;
    e[15] = e[14] + d / 18;

    // With the default box width of 38, each check box sits 13 px right of its key column.
    for (std::size_t k = 0; k < 16; ++k) out.checkBoxLeft[k] = e[k] + keyBoxWidth / 2 - 6;
    // At 1101 the chart side wins by one pixel: 886 - 38 = 848 against 809 + 38 = 847.
    out.separatorLeft = std::max(out.chartWidth - 38, e[15] + keyBoxWidth);
    out.legendTagLeft = out.separatorLeft + legendTagOffset;
    out.gpioGroupWidth =
        std::max(out.chartWidth, out.legendTagLeft + legendTagWidth + legendMargin);
    out.actionButtonLeft = w - 150;
    return out;
}

bool widthLayoutFits(const WidthLayout& l, int outerWidth, int keyBoxWidth) {
    for (std::size_t k = 1; k < 16; ++k) {
        // Columns may touch but not overlap: a gap equal to the box width passes.
        if (l.keyColumnLeft[k] - l.keyColumnLeft[k - 1] < keyBoxWidth) return false;
        if (l.valueLabelLeft[k] - l.valueLabelLeft[k - 1] < valueLabelWidth) return false;
    }
    const int lastBoxRight = l.keyColumnLeft[15] + keyBoxWidth;
    return l.valueLabelLeft[15] + valueLabelWidth <= l.actionButtonLeft &&
           lastBoxRight <= l.chartWidth && lastBoxRight <= l.actionButtonLeft &&
           lastBoxRight <= l.separatorLeft && l.separatorLeft + separatorWidth <= l.legendTagLeft &&
           l.gpioGroupWidth < l.actionButtonLeft && l.chartWidth <= l.rightColumnLeft &&
           l.keyColumnLeft[0] > 0 && outerWidth > 0;
}

int narrowestFittingWidth() {
    // Computed once, on the first call. The walk starts at 4000 and steps down while the next
    // narrower width still fits with the default box width. The result is therefore the first
    // width whose neighbour below fails, and it reaches 0 only if every width down to 1 fits.
    static const int narrowest = [] {
        int width = widestChecked;
        while (width > 0 && widthLayoutFits(computeWidthLayout(width - 1), width - 1)) --width;
        return width;
    }();
    return narrowest;
}

}  // namespace quor
