/*
 * Puts a red label, hidden at first, at the window's lower-left corner. show() sets its text and
 * brings it to the front, and an event filter on the window places it again after every resize so
 * it keeps to the bottom edge.
 */
#include "ui/warning_status_line.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace quor {
namespace {
constexpr int leftMargin = 8;
constexpr int bottomMargin = 4;
}  // namespace

WarningStatusLine::WarningStatusLine(QWidget& window, const QString& objectName)
    : QObject(&window), window_(window), label_(new QLabel(&window)) {
    label_->setObjectName(objectName);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label_->setPalette(palette);
    label_->hide();
    window.installEventFilter(this);
}

void WarningStatusLine::show(const QString& text) {
    if (text.isEmpty()) {
        label_->hide();
        return;
    }
    if (label_->text() != text) {
        label_->setText(text);
        // adjustSize comes before place(), which needs the new text's height.
        label_->adjustSize();
    }
    place();
    label_->raise();
    label_->show();
}

void WarningStatusLine::place() {
    // A 300-pixel-high window with a 20-pixel label puts it at y 276.
    label_->move(leftMargin, window_.height() - label_->height() - bottomMargin);
}

bool WarningStatusLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

}  // namespace quor
