#pragma once
// An edit box that reports the events the windows' behaviours hang on: a key press that produces
// a character, a key release with its key code, leaving the box, and a double-click. Disabled
// boxes report nothing, as a disabled control takes no input.
#include <QLineEdit>

namespace quor {

class SignallingLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // Key codes as the behaviours compare them.
    static constexpr int keyEnter = 13;

Q_SIGNALS:
    // A key that produced a character (Enter and Backspace included; Delete and arrows not).
    void characterKeyPressed();
    // Any key released; code is 13 for Enter/Return, otherwise Qt's key code.
    void keyReleased(int code);
    // Focus left the box.
    void exited();
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace quor
