/*
 * Lets any thread make the GUI thread run a handler. On Windows, wake() posts a message to a
 * hidden message-only window, and the pending_ flag lets only the first of several wake-ups post
 * one. Elsewhere, wake() adds to an eventfd counter that a QSocketNotifier watches. Both paths
 * reach onReadable(), which consumes the pending state and then calls the handler; takePending()
 * takes that same path without waiting for the event loop.
 */
#include "kit/link/gui_wakeup.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#endif

namespace quor {

#ifdef _WIN32

namespace {

constexpr wchar_t windowClassName[] = L"QuorTouchToolWakeup";
constexpr UINT wakeMessage = WM_APP + 1;

}  // namespace

GuiWakeup::GuiWakeup(std::function<void()> handler) : handler_(std::move(handler)) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam,
                                 LPARAM lParam) -> LRESULT {
        if (message != wakeMessage) return DefWindowProcW(window, message, wParam, lParam);
        // GWLP_USERDATA stays zero until the constructor stores this, so a wake message that comes
        // earlier is ignored.
        auto* self = reinterpret_cast<GuiWakeup*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) self->takePending();
        return 0;
    };
    windowClass.hInstance = instance;
    windowClass.lpszClassName = windowClassName;
    // A class already registered by another GuiWakeup is reused, and its procedure is the same
    // lambda.
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("RegisterClassEx failed");
    const HWND window = CreateWindowExW(0, windowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, instance, nullptr);
    if (window == nullptr) throw std::runtime_error("CreateWindowEx failed");
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;
}

GuiWakeup::~GuiWakeup() {
    DestroyWindow(static_cast<HWND>(window_));
}

void GuiWakeup::wake() noexcept {
    // Only the first wake-up since the handler last ran posts; the message queue is the system's.
    if (!pending_.exchange(true, std::memory_order_acq_rel))
        PostMessageW(static_cast<HWND>(window_), wakeMessage, 0, 0);
}

void GuiWakeup::takePending() {
    onReadable();
}

void GuiWakeup::onReadable() {
    // The flag is cleared before the handler runs, so a wake() made during the handler posts a new
    // message.
    if (pending_.exchange(false, std::memory_order_acq_rel) && handler_) handler_();
}

#else

GuiWakeup::GuiWakeup(std::function<void()> handler) : handler_(std::move(handler)) {
    // Non-blocking, so takePending() with nothing waiting gets EAGAIN instead of stalling the GUI
    // thread.
    fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("eventfd failed");
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onReadable(); });
}

GuiWakeup::~GuiWakeup() {
    // The notifier goes before the descriptor is closed, so it never watches a closed fd.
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
        // Reading empties the counter: three wake() calls give count 3 and a single handler call.
        n = ::read(fd_, &count, sizeof count);
    } while (n < 0 && errno == EINTR);
    if (n == sizeof count && count > 0 && handler_) handler_();
}

#endif

}  // namespace quor
