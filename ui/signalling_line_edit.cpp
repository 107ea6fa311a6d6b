/*
 * Each handler lets QLineEdit handle the event first and then emits its signal, so listeners see
 * the box after the event has changed it.
 */
#include "ui/signalling_line_edit.h"

#include <QKeyEvent>

namespace quor {

void SignallingLineEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool producesCharacter = !event->text().isEmpty() || key == Qt::Key_Return ||
                                   key == Qt::Key_Enter || key == Qt::Key_Backspace;
    const bool excluded = key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right ||
                          key == Qt::Key_Up || key == Qt::Key_Down;
    QLineEdit::keyPressEvent(event);
    // Delete and the arrow keys never signal, even when they carry text.
    if (producesCharacter && !excluded) Q_EMIT characterKeyPressed();
}

void SignallingLineEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    // Auto-repeat releases are dropped, so holding a key reports a single release.
    if (event->isAutoRepeat()) return;
    const int key = event->key();
    Q_EMIT keyReleased(key == Qt::Key_Return || key == Qt::Key_Enter ? keyEnter : key);
}

void SignallingLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Q_EMIT exited();
}

void SignallingLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    if (isEnabled()) Q_EMIT doubleClicked();
}

} // namespace quor
