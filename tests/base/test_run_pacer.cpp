// The run pacer: when a run asked for may go now and how long it waits otherwise; a due run goes
// inside the request or on the next turn of the event loop; a waiting run is kept, not restarted.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/run_pacer.h"

namespace quor {
namespace {

// An interval no test run reaches, so that nothing becomes due by the clock while a test runs.
constexpr int longInterval = 60 * 60 * 1000;

struct WaitCase {
    const char* name;
    qint64 sinceLastRunMs;
    int intervalMs;
    qint64 expectedWaitMs;
};

class WaitBeforeRun : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitBeforeRun, WaitsOutTheRestOfTheInterval) {
    const WaitCase& c = GetParam();
    EXPECT_EQ(waitBeforeRun(c.sinceLastRunMs, c.intervalMs), c.expectedWaitMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitBeforeRun,
    ::testing::Values(WaitCase{"NothingRanYet", -1, 16, 0}, WaitCase{"JustRan", 0, 16, 16},
                      WaitCase{"PartOfTheIntervalGone", 5, 16, 11},
                      WaitCase{"OneMillisecondLeft", 15, 16, 1},
                      WaitCase{"IntervalJustOver", 16, 16, 0},
                      WaitCase{"LongQuietSpell", 100000, 16, 0}, WaitCase{"NoInterval", 0, 0, 0},
                      WaitCase{"LongInterval", 1000, 250000, 249000}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// A pacer whose run counts itself and tells the pacer, as the owners' runs do.
struct Counted {
    explicit Counted(RunPacer::DueRun dueRun)
        : pacer(
              [this] {
                  ++runs;
                  pacer.ranNow();
              },
              dueRun) {}
    int runs = 0;
    RunPacer pacer;
};

TEST(RunPacer, AtOnceRunsADueRunInsideTheRequestAndGathersTheRestIntoOneWaitingRun) {
    Counted counted(RunPacer::DueRun::atOnce);
    RunPacer& pacer = counted.pacer;
    const int& runs = counted.runs;
    pacer.request(longInterval);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(pacer.waiting());
    for (int i = 0; i < 100; ++i) pacer.request(longInterval);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pacer.waiting());
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);  // held to the interval
    // A run by other means takes the waiting run's place.
    pacer.ranNow();
    EXPECT_FALSE(pacer.waiting());
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(RunPacer, NextTurnRunsADueRunOnTheNextTurnOfTheEventLoopOnce) {
    Counted counted(RunPacer::DueRun::nextTurn);
    RunPacer& pacer = counted.pacer;
    const int& runs = counted.runs;
    for (int i = 0; i < 100; ++i) pacer.request(longInterval);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(pacer.waiting());
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(pacer.waiting());
}

TEST(RunPacer, ACancelledRunDoesNotRunAndLeavesTheIntervalRunning) {
    Counted counted(RunPacer::DueRun::atOnce);
    RunPacer& pacer = counted.pacer;
    const int& runs = counted.runs;
    pacer.request(longInterval);
    pacer.request(longInterval);
    ASSERT_TRUE(pacer.waiting());
    pacer.cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(pacer.waiting());
    // The interval still counts from the last run, not from the cancel.
    pacer.request(longInterval);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pacer.waiting());
    // With no interval every request is due.
    pacer.cancel();
    pacer.request(0);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace quor
