/*
 * Puts a warning line at the bottom of the main window that shows how many kit reports were
 * dropped, and gives it empty text while the count is zero.
 */
#include "app/dropped_reports_status.h"

#include <QCoreApplication>
#include <QWidget>

#include "ui/warning_status_line.h"

namespace quor {

DroppedReportsStatus::DroppedReportsStatus(QWidget& mainWindow)
    : line_(new WarningStatusLine(mainWindow, QStringLiteral("droppedReportsLabel"))) {}

void DroppedReportsStatus::show(std::uint64_t dropped) {
    // The count is widened to qulonglong for QString::arg.
    line_->show(dropped == 0
                    ? QString()
                    : QCoreApplication::translate("TForm1", "界面处理不及，已丢弃 %1 个套件报告")
                          .arg(static_cast<qulonglong>(dropped)));
}

}  // namespace quor
