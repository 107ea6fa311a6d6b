// The reader's way of waking the GUI thread: wake-ups from another thread reach the handler on
// the GUI thread, fold together while it has not run, and can be taken explicitly. Also built
// with ThreadSanitizer (see QUOR_TSAN): a vector filled on one thread and read on the other after
// a wake-up must not be reported, since the wake-up orders them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <thread>
#include <vector>

#include "kit/link/gui_wakeup.h"

namespace quor {
namespace {

TEST(GuiWakeup, WakeUpsFromAnotherThreadFoldIntoOneHandlerRunOnTheGuiThread) {
    int runs = 0;
    QThread* ranOn = nullptr;
    GuiWakeup wakeup([&] {
        ++runs;
        ranOn = QThread::currentThread();
    });
    std::thread waker([&] {
        for (int i = 0; i < 1000; ++i) wakeup.wake();
    });
    waker.join();
    EXPECT_EQ(runs, 0) << "nothing runs before the GUI thread looks";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1) << "a taken wake-up does not run again";
}

TEST(GuiWakeup, TakePendingRunsOnlyWhenAWakeUpWaits) {
    int runs = 0;
    GuiWakeup wakeup([&] { ++runs; });
    wakeup.takePending();
    EXPECT_EQ(runs, 0);
    wakeup.wake();
    wakeup.takePending();
    EXPECT_EQ(runs, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(GuiWakeup, DataWrittenBeforeAWakeUpIsSeenByTheHandler) {
    // The data itself is plain and the writer is joined only afterwards: only the wake-up orders
    // the two threads (the link's queue, under a mutex, is stricter still).
    std::vector<int> written;
    std::vector<int> seen;
    bool ran = false;
    GuiWakeup wakeup([&] {
        seen = written;
        ran = true;
    });
    std::thread writer([&] {
        for (int i = 0; i < 100; ++i) written.push_back(i);
        wakeup.wake();
    });
    while (!ran) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    writer.join();
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.back(), 99);
}

}  // namespace
}  // namespace quor
