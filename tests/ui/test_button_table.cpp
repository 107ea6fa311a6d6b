// The shared table with buttons: a cell's button survives refreshes as the same widget with one
// connection, so a click after many refreshes runs its action once.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "ui/button_table.h"

namespace quor {
namespace {

TEST(ButtonTable, CellButtonIsMadeOnceAndRunsOncePerClickAcrossRefreshes) {
    QWidget window;
    QTableWidget* table = makeButtonTable(window, QStringLiteral("Table"),
                                          {QStringLiteral("a"), QStringLiteral("b"), QString()});
    table->setRowCount(2);
    int clicks[2] = {0, 0};
    QPushButton* first[2] = {};
    for (int refresh = 0; refresh < 3; ++refresh) {
        for (int r = 0; r < 2; ++r) {
            QPushButton* b =
                cellButton(*table, r, 2, QStringLiteral("Button%1").arg(r), QStringLiteral("go"),
                           window, [&clicks, r] { ++clicks[r]; });
            if (refresh == 0) first[r] = b;
            EXPECT_EQ(b, first[r]);
        }
    }
    EXPECT_EQ(table->findChildren<QPushButton*>(QStringLiteral("Button0")).size(), 1);
    EXPECT_EQ(first[1]->text(), QStringLiteral("go"));
    first[1]->click();
    EXPECT_EQ(clicks[0], 0);
    EXPECT_EQ(clicks[1], 1);
}

}  // namespace
}  // namespace quor
