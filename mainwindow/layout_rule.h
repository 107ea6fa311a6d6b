#pragma once
// The main window's width rule: every horizontal position that follows the window's outer
// width W, computed from W alone (tops, heights and everything else keep their design values).
// Divisions truncate toward zero; the two fractional steps of the value labels are computed in
// floating point and then truncated.
#include <array>

namespace quor {

struct WidthLayout {
    int rightColumnLeft = 0;               // GroupBox1, Button6, GroupBox2, GroupBox3
    int chartWidth = 0;                    // Chart1, and the width of GroupBox4 and GroupBox5
    std::array<int, 16> valueLabelLeft{};  // both value labels of key k
    std::array<int, 16> keyColumnLeft{};   // name, threshold, direction and level boxes of key k
    std::array<int, 16> checkBoxLeft{};    // touch-enable and GPIO boxes of key k
    int separatorLeft = 0;                 // Panel1 in GroupBox5
    int legendTagLeft = 0;                 // Panel4 and Panel5 in GroupBox5
    int gpioGroupWidth = 0;                // GroupBox5: the chart width, or more for the legend
    int actionButtonLeft = 0;              // Button1..5 and Button8
};

// keyBoxWidth is the width of the threshold boxes (38 at design), which centres the check boxes.
//
// The level legend (separator and L/H tags) keeps a fixed distance from the chart's right edge
// while the pin columns spread with the width, so at some widths pin 15's boxes would reach into
// it. The legend then stands just right of them, and GroupBox5 widens into the free space before
// the action buttons to hold it; at every other width the rule's figures stand.
WidthLayout computeWidthLayout(int outerWidth, int keyBoxWidth = 38);

// True when nothing of the rule overlaps at this outer width: key columns and value label
// columns at least a box apart, the last ones clear of the groups' and buttons' edges.
bool widthLayoutFits(const WidthLayout& layout, int outerWidth, int keyBoxWidth = 38);

// The narrowest outer width from which on the rule fits at every width (below it the window
// scrolls its content).
int narrowestFittingWidth();

// The design's client area; its height is also the least height of the content.
inline constexpr int designClientWidth = 1101;
inline constexpr int designClientHeight = 694;

}  // namespace quor
