/*
 * Builds the pieces of the shared read-only table: an empty table with one column per header
 * label, cells that cannot be edited, named buttons appended to a row layout, and cell buttons
 * that are made once and reused on every refresh.
 */
#include "ui/button_table.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <utility>

namespace quor {

QTableWidget* makeButtonTable(QWidget& parent, const QString& objectName,
                              const QStringList& headerLabels) {
    auto* table = new QTableWidget(0, static_cast<int>(headerLabels.size()), &parent);
    table->setObjectName(objectName);
    table->setHorizontalHeaderLabels(headerLabels);
    // Each column fits its contents, so the header text sets the width.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

QTableWidgetItem* readOnlyCell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Leaving out Qt::ItemIsEditable keeps the cell read-only even if the table's edit triggers
    // change.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QPushButton* addNamedButton(QBoxLayout& row, QWidget& owner, const QString& objectName,
                            const QString& text, std::function<void()> onClicked) {
    auto* button = new QPushButton(text, &owner);
    button->setObjectName(objectName);
    QObject::connect(button, &QPushButton::clicked, &owner, std::move(onClicked));
    row.addWidget(button);
    return button;
}

QPushButton* cellButton(QTableWidget& table, int row, int column, const QString& objectName,
                        const QString& text, QObject& context, std::function<void()> onClicked) {
    // A button already in the cell is returned as it is, with no new connection, so repeated
    // refreshes keep one widget and one handler.
    if (auto* existing = qobject_cast<QPushButton*>(table.cellWidget(row, column))) return existing;
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    QObject::connect(button, &QPushButton::clicked, &context, std::move(onClicked));
    // The button is made without a parent; setCellWidget hands it to the table, which then owns
    // it.
    table.setCellWidget(row, column, button);
    return button;
}

}  // namespace quor
