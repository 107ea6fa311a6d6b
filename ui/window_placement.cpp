#include "ui/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quor {
namespace {

int clampedStart(int start, int length, int areaStart, int areaLength) {
    // A window longer than the area starts at the area's start, so its title bar stays reachable.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

// Windows the user places or that place themselves against another widget: menus, tooltips and
// the like follow their anchor, not the screen's edges.
bool placedByItself(const QWidget& window) {
    switch (window.windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
        case Qt::SubWindow:
            return true;
        default:
            return false;
    }
}

}  // namespace

QRect fitOnScreen(const QRect& frame, const QRect& available) {
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    return {clampedStart(frame.left(), width, available.left(), available.width()),
            clampedStart(frame.top(), height, available.top(), available.height()), width, height};
}

WindowPlacement::WindowPlacement(QWidget& mainWindow)
    : QObject(&mainWindow), mainWindow_(mainWindow) {
    frameOf_ = [this](const QWidget& window) { return knownFrameOf(window); };
    // Boxes, dialogs and tool windows are made and shown in many places: watch them all.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void WindowPlacement::setFrameOf(FrameOf frameOf) {
    frameOf_ = frameOf ? std::move(frameOf)
                       : FrameOf([this](const QWidget& window) { return knownFrameOf(window); });
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    // A spontaneous move is the user's (or the window manager's) doing and is left alone.
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && !(type == QEvent::Move && !event->spontaneous())) return false;
    if (placing_ || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (window->isWindow() && !placedByItself(*window)) keepOnScreen(*window);
    return false;
}

QMargins WindowPlacement::knownFrameOf(const QWidget& window) const {
    // Before the window manager has framed a window its frame is unknown; the main window's
    // frame is the best guess for the others.
    for (const QWidget* w : {&window, static_cast<const QWidget*>(&mainWindow_)}) {
        const QRect frame = w->frameGeometry();
        const QRect client = w->geometry();
        if (frame != client)
            return {client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom()};
    }
    return {};
}

void WindowPlacement::keepOnScreen(QWidget& window) {
    QScreen* screen = mainWindow_.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = frameOf_(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    if (available.contains(frame)) return;

    placing_ = true;
    const QRect fitted = fitOnScreen(frame, available);
    const QSize client = fitted.marginsRemoved(margins).size();
    const QSize size = client.expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
    // A fixed-size window larger than the screen keeps its size; its place follows the real size.
    const QRect placed = fitOnScreen(QRect(fitted.topLeft(), size.grownBy(margins)), available);
    // The inner geometry, not move(): move() takes a frame position, which Qt turns into an inner
    // one with the frame it knows, none before the window manager has framed the window.
    window.setGeometry(placed.marginsRemoved(margins));
    placing_ = false;
}

}  // namespace quor
