#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quor {
namespace {

int clampedStart(int start, int length, int areaStart, int areaLength) {
    // A window longer than the area starts at the area's start, so its title bar stays reachable.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace

QRect fitOnScreen(const QRect& frame, const QRect& available) {
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    return {clampedStart(frame.left(), width, available.left(), available.width()),
            clampedStart(frame.top(), height, available.top(), available.height()), width, height};
}

WindowPlacement::WindowPlacement(QWidget& mainWindow, std::vector<QWidget*> others)
    : QObject(&mainWindow), mainWindow_(mainWindow) {
    mainWindow_.installEventFilter(this);
    for (QWidget* window : others)
        if (window != nullptr) window->installEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    // A spontaneous move is the user's (or the window manager's) doing and is left alone.
    const bool placedByProgram =
        event->type() == QEvent::Show || (event->type() == QEvent::Move && !event->spontaneous());
    auto* window = qobject_cast<QWidget*>(watched);
    if (placedByProgram && window != nullptr && window->isWindow() && !placing_)
        keepOnScreen(*window);
    return false;
}

QMargins WindowPlacement::frameMarginsOf(const QWidget& window) const {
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
    const QMargins margins = frameMarginsOf(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    if (available.contains(frame)) return;

    placing_ = true;
    const QRect fitted = fitOnScreen(frame, available);
    const QSize client = fitted.marginsRemoved(margins).size();
    if (client != window.size())
        window.resize(client.expandedTo(window.minimumSize()).boundedTo(window.maximumSize()));
    // A fixed-size window larger than the screen keeps its size; its place follows the real size.
    const QRect placed =
        fitOnScreen(QRect(fitted.topLeft(), window.size().grownBy(margins)), available);
    window.move(placed.topLeft());
    placing_ = false;
}

}  // namespace quor
