// The waveform view's arithmetic: zoom and pan spans, the follow window, samples in a span, tick
// steps, seconds text, the report-rate measurement and CSV rows.
#include "waveform/core/waveform_view_math.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(ReportRateMeter, MeasuresSteadyStreamsAndIgnoresPauses) {
    constexpr std::int64_t ms = 1'000'000;
    ReportRateMeter meter;
    EXPECT_FALSE(meter.rate());
    for (std::int64_t i = 0; i < 500; ++i) meter.note(i * ms);
    EXPECT_FALSE(meter.rate()) << "less than a second measured";
    for (std::int64_t i = 500; i <= 1000; ++i) meter.note(i * ms);
    ASSERT_TRUE(meter.rate());
    EXPECT_DOUBLE_EQ(*meter.rate(), 1000);

    // A stop of the stream keeps the rate and does not read as a slow one afterwards.
    const std::int64_t restart = 5000 * ms;
    for (std::int64_t i = 0; i <= 2000; ++i) meter.note(restart + i * 4 * ms);
    EXPECT_DOUBLE_EQ(*meter.rate(), 250);

    // Jittery arrival: three significant figures.
    ReportRateMeter jitter;
    std::int64_t t = 0;
    for (int i = 0; i < 3000; ++i) jitter.note(t += (i % 2 == 0 ? 900'000 : 1'100'003));
    ASSERT_TRUE(jitter.rate());
    EXPECT_DOUBLE_EQ(*jitter.rate(), 1000);

    jitter.reset();
    EXPECT_FALSE(jitter.rate());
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
