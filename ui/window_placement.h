#pragma once
// Every window opens wholly on the screen that shows the main window. When a window is shown, or
// moved by the program (not by the user dragging it), a window that would stick out of that
// screen's available area is moved in, and shrunk when it is larger than the screen and allows
// it. A window that already lies on the screen stays where it is.
#include <QMargins>
#include <QObject>
#include <QRect>
#include <vector>

class QWidget;

namespace quor {

// The frame moved (and, when larger than available, cut to its size) into available.
QRect fitOnScreen(const QRect& frame, const QRect& available);

class WindowPlacement : public QObject {
  public:
    // Watches mainWindow and others; lives as a child of mainWindow.
    WindowPlacement(QWidget& mainWindow, std::vector<QWidget*> others);

    // Puts window wholly on the main window's screen, as far as its size allows.
    void keepOnScreen(QWidget& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QMargins frameMarginsOf(const QWidget& window) const;

    QWidget& mainWindow_;
    bool placing_ = false;
};

}  // namespace quor
