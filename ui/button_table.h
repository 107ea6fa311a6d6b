#pragma once
// The read-only table with buttons that the tool windows share: a table sized to its header
// texts with no row numbers and no editing, a row of named buttons under it, and buttons in a
// column of the table that stay the same widgets from one refresh to the next.
#include <QString>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QObject;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace quor {

// A table of headerLabels.size() columns and no rows, found by `objectName`. Columns follow
// their header texts, which are much longer in English than in Chinese.
QTableWidget* makeButtonTable(QWidget& parent, const QString& objectName,
                              const QStringList& headerLabels);

// A cell that can be selected but not edited.
QTableWidgetItem* readOnlyCell(const QString& text);

// A button of `owner` at the end of `row`, found by `objectName`; `onClicked` runs while `owner`
// lives.
QPushButton* addNamedButton(QBoxLayout& row, QWidget& owner, const QString& objectName,
                            const QString& text, std::function<void()> onClicked);

// The button in a cell, made and connected the first time only, so that refreshing a table
// neither stacks connections nor loses the button a caller holds. `onClicked` runs while
// `context` lives.
QPushButton* cellButton(QTableWidget& table, int row, int column, const QString& objectName,
                        const QString& text, QObject& context, std::function<void()> onClicked);

}  // namespace quor
