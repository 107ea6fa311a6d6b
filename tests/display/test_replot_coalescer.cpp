// The redraw coalescer: many requests, one draw per interval; a first request after a quiet spell
// draws on the next turn of the event loop; nothing is drawn without a request.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "display/replot_coalescer.h"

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

}  // namespace
}  // namespace quor
