// The waveform view's arithmetic: zoom, pan and drag spans, cursor key steps, the follow window,
// samples in a span, tick steps, seconds text and CSV rows.
#include "waveform/core/waveform_view_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace quor {
namespace {

TEST(ZoomSpan, KeepsTheAnchorInPlaceAndStopsAtTheMinimumWidth) {
    const AxisSpan span{0, 100};
    const AxisSpan in = zoomSpan(span, 25, 0.5, 4);
    EXPECT_DOUBLE_EQ(in.lower, 12.5);
    EXPECT_DOUBLE_EQ(in.upper, 62.5);  // 25 stays a quarter of the way in
    const AxisSpan out = zoomSpan(span, 100, 2, 4);
    EXPECT_DOUBLE_EQ(out.lower, -100);
    EXPECT_DOUBLE_EQ(out.upper, 100);
    EXPECT_DOUBLE_EQ(zoomSpan(span, 50, 1e-9, 4).width(), 4);
    // An anchor outside the span zooms towards the nearer edge; a bad factor changes nothing.
    EXPECT_DOUBLE_EQ(zoomSpan(span, -50, 0.5, 4).lower, -50);
    EXPECT_EQ(zoomSpan(span, 50, 0, 4), span);
    EXPECT_EQ(zoomSpan(span, 50, std::nan(""), 4), span);
    // An empty span grows around the anchor.
    EXPECT_EQ(zoomSpan({7, 7}, 7, 0.5, 4), (AxisSpan{5, 9}));
}

TEST(FollowSpan, EndsAtTheNewestSampleAndStartsAtZeroWhileShorter) {
    EXPECT_EQ(followSpan(5000, 1000), (AxisSpan{4000, 5000}));
    EXPECT_EQ(followSpan(300, 1000), (AxisSpan{0, 1000}));
    EXPECT_EQ(followSpan(-1, 1000), (AxisSpan{0, 1000}));
    EXPECT_EQ(panSpan({10, 20}, -15), (AxisSpan{-5, 5}));
}

TEST(SamplesIn, CoversTheWholeSamplesInsideTheSpanClippedToTheLine) {
    struct Case {
        AxisSpan span;
        std::size_t length;
        SampleSpan expected;
    };
    const Case cases[] = {
        {{0, 99}, 100, {0, 100}},      // the full view of 100 samples
        {{-5.5, 10.2}, 100, {0, 11}},  // before the start
        {{10.5, 20.5}, 100, {11, 21}},
        {{90, 150}, 100, {90, 100}},  // past the end
        {{100, 150}, 100, {}},        // wholly past the end
        {{-10, -1}, 100, {}},         // wholly before the start
        {{10.2, 10.8}, 100, {}},      // between two samples
        {{0, 50}, 0, {}},             // nothing shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(samplesIn(c.span, c.length), c.expected)
            << c.span.lower << ".." << c.span.upper << " of " << c.length;
    }
}

TEST(RoundTickStep, GivesOneTwoOrFiveTimesAPowerOfTen) {
    const std::pair<double, double> cases[] = {{10, 1},       {20, 2},     {45, 5}, {100, 10},
                                               {0.05, 0.005}, {3600, 500}, {0, 1},  {-3, 1}};
    for (const auto& [width, step] : cases) {
        EXPECT_DOUBLE_EQ(roundTickStep(width, 8), step) << width;
    }
}

TEST(FormatSeconds, ShowsTheDecimalsTheStepNeeds) {
    EXPECT_EQ(formatSeconds(1.5, 0.5), "1.5");
    EXPECT_EQ(formatSeconds(2, 1), "2");
    EXPECT_EQ(formatSeconds(0.123456, 0.001), "0.123");
    EXPECT_EQ(formatSeconds(-0.0001, 0.1), "0.0");
    EXPECT_EQ(formatSeconds(12, 20), "12");
}

TEST(DragAndCursorSteps, FollowThePointerAndMoveWholeSamples) {
    // Dragging by a quarter of the axis moves the view by a quarter of its width.
    EXPECT_EQ(dragSpan({100, 300}, 50, 200), (AxisSpan{150, 350}));
    EXPECT_EQ(dragSpan({100, 300}, -200, 200), (AxisSpan{-100, 100}));
    // A cursor key press: 1/100 of the view, never less than one sample.
    const std::pair<double, double> steps[] = {{0, 1}, {50, 1}, {149, 1}, {150, 2}, {1000, 10}};
    for (const auto& [width, step] : steps) {
        EXPECT_EQ(cursorKeyStep({10, 10 + width}), step) << width;
    }
}

TEST(CsvRows, HeaderNamesTheChannelsAndMissingValuesStayEmpty) {
    std::string text;
    appendCsvHeader(text, {"K00", "K17"});
    appendCsvRow(text, 1, {std::uint16_t{1300}, std::uint16_t{0}});
    appendCsvRow(text, 2, {std::uint16_t{65535}, std::nullopt});
    EXPECT_EQ(text, "sample,K00,K17\r\n1,1300,0\r\n2,65535,\r\n");
    std::string none;
    appendCsvHeader(none, {});
    EXPECT_EQ(none, "sample\r\n");
}

}  // namespace
}  // namespace quor
