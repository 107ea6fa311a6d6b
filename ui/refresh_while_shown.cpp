/*
 * Gives the window a child object that watches its show and hide events: it refreshes once on
 * show, then runs a timer until the window is hidden.
 */
#include "ui/refresh_while_shown.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace quor {
namespace {

class ShownRefresh : public QObject {
  public:
    ShownRefresh(QWidget& window, int intervalMs, std::function<void()> refresh)
        : QObject(&window), refresh_(std::move(refresh)) {
        timer_.setParent(this);  // found by tests among the window's children
        timer_.setInterval(intervalMs);
        connect(&timer_, &QTimer::timeout, this, [this] { refresh_(); });
        // The helper is a child of the window, so it is deleted with the window and its filter
        // goes with it.
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            refresh_();
            timer_.start();
        } else if (event->type() == QEvent::Hide) {
            timer_.stop();
        }
        // The event is passed on, so the window still handles show and hide itself.
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> refresh_;
    QTimer timer_;
};

}  // namespace

void refreshWhileShown(QWidget& window, int intervalMs, std::function<void()> refresh) {
    new ShownRefresh(window, intervalMs, std::move(refresh));  // a child of the window
}

}  // namespace quor
