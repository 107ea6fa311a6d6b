/*
 * Keeps a hidden label floating over a window near its bottom-left corner, a given number of rows
 * up. It is placed by hand and placed again whenever the window is resized.
 */
#include "ui/status_line.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace quor {
namespace {
constexpr int leftMargin = 8;
constexpr int bottomMargin = 4;
}  // namespace

StatusLine::StatusLine(QWidget& window, const QString& objectName, int rowFromBottom, QColor colour)
    : QObject(&window),
      window_(window),
      label_(new QLabel(&window)),
      rowFromBottom_(rowFromBottom) {
    label_->setObjectName(objectName);
    if (colour.isValid()) {
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, colour);
        label_->setPalette(palette);
    }
    label_->hide();
    window.installEventFilter(this);
}

void StatusLine::show(const QString& text) {
    // Empty text hides the line, and text() then returns empty.
    if (text.isEmpty()) {
        label_->hide();
        return;
    }
    // adjustSize fits the label to new text; it is skipped when the text is unchanged.
    if (label_->text() != text) {
        label_->setText(text);
        label_->adjustSize();
    }
    place();
    label_->raise();
    label_->show();
}

QString StatusLine::text() const {
    return label_->isHidden() ? QString() : label_->text();
}

void StatusLine::place() {
    const int rowHeight = label_->sizeHint().height();
    // With a 200-pixel window, a 20-pixel label and row 1 of 20-pixel rows, y is 200 - 20 - 4 - 20
    // = 156.
    label_->move(leftMargin,
                 window_.height() - label_->height() - bottomMargin - rowFromBottom_ * rowHeight);
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

}  // namespace quor
