#pragma once
// Every window of the program opens wholly on the screen that shows the main window: the three
// forms, the tool windows, boxes and dialogs alike. When a window is shown, or moved by the
// program (not by the user dragging it), a window whose frame would stick out of that screen's
// available area is moved in, and shrunk when it is larger than the screen and allows it. A
// window that already lies on the screen stays where it is.
//
// A window that was just shown has no frame yet: the window manager adds its title bar later,
// and until then Qt takes a frame position for the window's own top-left corner. The placement
// therefore sets the window's inner geometry, computed from the frame it expects (the main
// window's when the window's own is not known), so the title bar lands on the screen too.
#include <QMargins>
#include <QObject>
#include <QRect>
#include <functional>

class QWidget;

namespace quor {

// The frame moved (and, when larger than available, cut to its size) into available.
QRect fitOnScreen(const QRect& frame, const QRect& available);

class WindowPlacement : public QObject {
    Q_OBJECT
  public:
    // Watches every window of the application; lives as a child of mainWindow.
    explicit WindowPlacement(QWidget& mainWindow);

    // Puts window wholly on the main window's screen, as far as its size allows.
    void keepOnScreen(QWidget& window);

    // The frame the window system draws, or will draw, round a window. By default what Qt knows
    // of it, or the main window's frame while the window has none yet.
    using FrameOf = std::function<QMargins(const QWidget& window)>;
    void setFrameOf(FrameOf frameOf);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QMargins knownFrameOf(const QWidget& window) const;

    QWidget& mainWindow_;
    FrameOf frameOf_;
    bool placing_ = false;
};

}  // namespace quor
