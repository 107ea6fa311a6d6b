// The redraw coalescer: many requests, one draw per interval; a first request after a quiet spell
// draws on the next turn of the event loop; nothing is drawn without a request.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "ui/replot_coalescer.h"

namespace quor {
namespace {

// An interval no test run reaches, so that only the event loop's next turn or a flush draws.
constexpr int longInterval = 60 * 60 * 1000;

TEST(ReplotCoalescer, DrawsAFirstRequestOnTheNextTurnOfTheEventLoop) {
    int draws = 0;
    ReplotCoalescer frames([&] { ++draws; }, nullptr, longInterval);
    EXPECT_FALSE(frames.pending());
    QCoreApplication::processEvents();
    EXPECT_EQ(draws, 0);  // nothing asked, nothing drawn

    for (int i = 0; i < 1000; ++i) frames.request();
    EXPECT_TRUE(frames.pending());
    EXPECT_EQ(draws, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(draws, 1);
    EXPECT_FALSE(frames.pending());
    EXPECT_EQ(frames.framesDrawn(), 1);
}

TEST(ReplotCoalescer, GathersRequestsAfterADrawIntoOneDrawAnIntervalLater) {
    int draws = 0;
    ReplotCoalescer frames([&] { ++draws; }, nullptr, longInterval);
    frames.request();
    QCoreApplication::processEvents();
    ASSERT_EQ(draws, 1);
    for (int i = 0; i < 500; ++i) {
        frames.request();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(draws, 1);  // held to the interval
    EXPECT_TRUE(frames.pending());
    frames.flush();
    EXPECT_EQ(draws, 2);
    frames.flush();  // nothing pending: no draw
    EXPECT_EQ(draws, 2);
}

TEST(ReplotCoalescer, ACancelledRequestDrawsNothing) {
    int draws = 0;
    ReplotCoalescer frames([&] { ++draws; }, nullptr, longInterval);
    frames.request();
    frames.cancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(draws, 0);
    EXPECT_FALSE(frames.pending());
}

// Draw times come from a clock of the test's own: each draw "takes" what the table says.
struct BudgetCase {
    const char* name;
    int intervalMs;
    double share;
    std::vector<double> drawMs;
    int expectedIntervalMs;
};

class ShareBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(ShareBudget, StretchesTheIntervalToKeepDrawingWithinItsShare) {
    const BudgetCase& c = GetParam();
    qint64 nowNs = 0;
    std::size_t next = 0;
    ReplotCoalescer frames([&] { nowNs += static_cast<qint64>(c.drawMs.at(next++) * 1e6); },
                           nullptr, c.intervalMs);
    frames.setCostClock([&] { return nowNs; });
    frames.setShareBudget(c.share);
    for (std::size_t i = 0; i < c.drawMs.size(); ++i) {
        frames.request();
        frames.flush();
    }
    EXPECT_EQ(frames.effectiveInterval(), c.expectedIntervalMs);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, ShareBudget,
    ::testing::Values(
        // Cheap draws keep the set interval.
        BudgetCase{"cheap", 36, 0.08, {1.0, 1.0, 1.0}, 36},
        // 8 ms a draw at 8 %: one draw per 100 ms.
        BudgetCase{"dear", 36, 0.08, {8.0, 8.0, 8.0, 8.0}, 100},
        // No budget: the interval stays whatever the draws cost.
        BudgetCase{"no_budget", 36, 0.0, {50.0, 50.0}, 36},
        // Never slower than the longest interval.
        BudgetCase{"capped", 36, 0.05, {400.0}, ReplotCoalescer::longestIntervalMs},
        // One slow draw among cheap ones moves the interval only part of the way.
        BudgetCase{"one_slow", 30, 0.1, {2.0, 2.0, 2.0, 20.0}, 65}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quor
