#include "app/dropped_reports_status.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace quor {

DroppedReportsStatus::DroppedReportsStatus(QWidget& mainWindow)
    : mainWindow_(mainWindow), label_(new QLabel(&mainWindow)) {
    label_->setObjectName(QStringLiteral("droppedReportsLabel"));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label_->setPalette(palette);
    label_->hide();
}

void DroppedReportsStatus::show(std::uint64_t dropped) {
    if (dropped == 0) {
        label_->hide();
        return;
    }
    label_->setText(QCoreApplication::translate("TForm1", "界面处理不及，已丢弃 %1 个套件报告")
                        .arg(static_cast<qulonglong>(dropped)));
    label_->adjustSize();
    label_->move(8, mainWindow_.height() - label_->height() - 4);
    label_->raise();
    label_->show();
}

}  // namespace quor
