#include "kit/link/gui_wakeup.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <QWinEventNotifier>
#else
#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#endif

namespace quor {

#ifdef _WIN32

GuiWakeup::GuiWakeup(std::function<void()> handler) : handler_(std::move(handler)) {
    // Auto-reset: the notifier's wait takes the signal, so wake-ups before it fold into one.
    event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event_ == nullptr) throw std::runtime_error("CreateEvent failed");
    notifier_ = std::make_unique<QWinEventNotifier>(static_cast<HANDLE>(event_));
    QObject::connect(notifier_.get(), &QWinEventNotifier::activated, notifier_.get(),
                     [this] { if (handler_) handler_(); });
}

GuiWakeup::~GuiWakeup() {
    notifier_.reset();
    CloseHandle(static_cast<HANDLE>(event_));
}

void GuiWakeup::wake() noexcept {
    SetEvent(static_cast<HANDLE>(event_));
}

void GuiWakeup::takePending() {
    onReadable();
}

void GuiWakeup::onReadable() {
    if (WaitForSingleObject(static_cast<HANDLE>(event_), 0) == WAIT_OBJECT_0 && handler_) handler_();
}

#else

GuiWakeup::GuiWakeup(std::function<void()> handler) : handler_(std::move(handler)) {
    fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("eventfd failed");
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onReadable(); });
}

GuiWakeup::~GuiWakeup() {
    notifier_.reset();
    ::close(fd_);
}

void GuiWakeup::wake() noexcept {
    const std::uint64_t one = 1;
    // The counter only overflows after 2^64 - 2 wake-ups without a read, and a full counter
    // (EAGAIN) already means a wake-up is pending: nothing else can go wrong worth handling.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void GuiWakeup::takePending() {
    onReadable();
}

void GuiWakeup::onReadable() {
    std::uint64_t count = 0;
    ssize_t n;
    do {
        n = ::read(fd_, &count, sizeof count);
    } while (n < 0 && errno == EINTR);
    if (n == sizeof count && count > 0 && handler_) handler_();
}

#endif

}  // namespace quor
