// A live tool window refreshes when it is shown and keeps its timer off while hidden.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include "ui/refresh_while_shown.h"

namespace quor {
namespace {

TEST(RefreshWhileShown, RefreshesOnEachShowingAndTicksOnlyWhileShown) {
    QWidget window;
    int refreshes = 0;
    refreshWhileShown(window, 250, [&refreshes] { ++refreshes; });
    auto* timer = window.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(timer->isActive());

    window.show();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 250);

    window.hide();
    EXPECT_FALSE(timer->isActive());

    window.show();
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(timer->isActive());
}

}  // namespace
}  // namespace quor
