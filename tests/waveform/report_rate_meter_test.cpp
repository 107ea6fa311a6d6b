// The report-rate meter: the time axis's first-second rate over arrival times, the set-up's rate
// over the log's whole recording, and how the window's single feed drives both.
#include "waveform/core/report_rate_meter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quor {
namespace {

TEST(ArrivalRate, MeasuresSteadyStreamsAndIgnoresPauses) {
    constexpr std::int64_t ms = 1'000'000;
    ArrivalRate meter;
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
    ArrivalRate jitter;
    std::int64_t t = 0;
    for (int i = 0; i < 3000; ++i) jitter.note(t += (i % 2 == 0 ? 900'000 : 1'100'003));
    ASSERT_TRUE(jitter.rate());
    EXPECT_DOUBLE_EQ(*jitter.rate(), 1000);

    jitter.reset();
    EXPECT_FALSE(jitter.rate());
}

TEST(RecordingRate, MeasuresOverTheLogsCurrentRecording) {
    RecordingRate m;
    EXPECT_EQ(m.rate(), std::nullopt);
    m.note(10.0, 5000, 1);
    EXPECT_EQ(m.rate(), std::nullopt);  // one report gives no rate
    EXPECT_EQ(m.startWallClockMs(), 5000);
    for (int i = 1; i <= 100; ++i)
        m.note(10.0 + i * 0.01, 5000 + i * 10, 1 + static_cast<std::size_t>(i));
    ASSERT_TRUE(m.rate());
    EXPECT_NEAR(*m.rate(), 100.0, 1e-9);
    // The log was emptied and refilled with fewer lines: a new recording starts.
    m.note(50.0, 90000, 3);
    EXPECT_EQ(m.startWallClockMs(), 90000);
    EXPECT_EQ(m.reports(), 1u);
    m.note(50.5, 90500, 4);
    EXPECT_NEAR(*m.rate(), 2.0, 1e-9);
}

constexpr std::int64_t ms = 1'000'000;

// A report the chart drew, arriving at `arrivalMs`, logged at the same time as line `logLines`.
MeteredReport drawn(std::int64_t arrivalMs, std::size_t logLines, bool firstSample = false) {
    MeteredReport r;
    r.arrivalNs = arrivalMs * ms;
    r.firstSample = firstSample;
    r.loggedSeconds = static_cast<double>(arrivalMs) / 1000;
    r.wallClockMs = 1'000'000 + arrivalMs;
    r.logLines = logLines;
    return r;
}

TEST(ReportRateMeter, TheTimeAxisKeepsItsFirstRateUntilSampleOne) {
    ReportRateMeter m;
    std::size_t lines = 0;
    std::int64_t t = 0;
    for (int i = 0; i <= 1000; ++i) m.note(drawn(t++, ++lines, i == 0));
    ASSERT_TRUE(m.timeAxisRate());
    EXPECT_DOUBLE_EQ(*m.timeAxisRate(), 1000);
    // The stream slows down: the axis keeps its figure, the recording's rate follows.
    for (int i = 0; i < 3000; ++i) m.note(drawn(t += 2, ++lines));
    EXPECT_DOUBLE_EQ(*m.timeAxisRate(), 1000);
    ASSERT_TRUE(m.recordingRate());
    EXPECT_NEAR(*m.recordingRate(), 4000.0 * 1000 / static_cast<double>(t), 1e-6);
    EXPECT_EQ(m.startWallClockMs(), 1'000'000);

    // Sample 1 again: the axis measures anew; the recording goes on while the log grows.
    m.note(drawn(t += 2, ++lines, true));
    EXPECT_FALSE(m.timeAxisRate());
    EXPECT_EQ(m.recordingReports(), 4002u);
    for (int i = 0; i <= 600; ++i) m.note(drawn(t += 2, ++lines));
    ASSERT_TRUE(m.timeAxisRate());
    EXPECT_DOUBLE_EQ(*m.timeAxisRate(), 500);

    // A log that did not grow starts the set-up's recording over, but not the axis's.
    m.note(drawn(t += 2, 1));
    EXPECT_EQ(m.recordingReports(), 1u);
    EXPECT_EQ(m.startWallClockMs(), 1'000'000 + t);
    EXPECT_DOUBLE_EQ(*m.timeAxisRate(), 500);

    m.restartTimeAxis();
    EXPECT_FALSE(m.timeAxisRate());
    EXPECT_EQ(m.recordingReports(), 1u);
}

TEST(ReportRateMeter, ReportsTheChartDidNotDrawCountOnlyForTheRecording) {
    ReportRateMeter m;
    for (std::size_t i = 1; i <= 2000; ++i) {
        MeteredReport r = drawn(static_cast<std::int64_t>(i), i);
        r.arrivalNs.reset();
        m.note(r);
    }
    EXPECT_FALSE(m.timeAxisRate());
    ASSERT_TRUE(m.recordingRate());
    EXPECT_NEAR(*m.recordingRate(), 1000.0, 1e-6);
}

}  // namespace
}  // namespace quor
