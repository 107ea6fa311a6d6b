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
    int actionButtonLeft = 0;              // Button1..5 and Button8
};

// keyBoxWidth is the width of the threshold boxes (38 at design), which centres the check boxes.
WidthLayout computeWidthLayout(int outerWidth, int keyBoxWidth = 38);

}  // namespace quor
