#pragma once
// Wakes the GUI thread from another thread without allocating or entering Qt on that thread.
//
// The reader thread only adds to an eventfd counter (one system call, no memory of its own); a
// QSocketNotifier made on the GUI thread sees the descriptor readable, empties the counter and
// runs the handler there. On Windows the reader thread posts one message to a message-only window
// of the GUI thread, whose message loop (Qt's) runs the handler; a flag folds the wake-ups that
// come before it runs. Wake-ups that come before the handler runs fold into one call, so the
// handler must look at everything that may be waiting. What a wake-up means travels elsewhere,
// under a mutex of ours: a queued Qt call would allocate its event on the waking thread and free
// it on the GUI thread behind Qt's own locks, which thread checkers cannot follow.
#include <QObject>
#include <functional>
#include <memory>

#ifdef _WIN32
#include <atomic>
#endif

class QSocketNotifier;

namespace quor {

class GuiWakeup {
  public:
    // Made on the GUI thread (the one that runs the handler), after the application object.
    explicit GuiWakeup(std::function<void()> handler);
    ~GuiWakeup();
    GuiWakeup(const GuiWakeup&) = delete;
    GuiWakeup& operator=(const GuiWakeup&) = delete;

    // Any thread; never blocks, never allocates.
    void wake() noexcept;
    // Runs the handler now if a wake-up is waiting (GUI thread; for those who settle explicitly).
    void takePending();

  private:
    void onReadable();

    std::function<void()> handler_;
#ifdef _WIN32
    void* window_ = nullptr;  // HWND
    std::atomic<bool> pending_{false};
#else
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
#endif
};

}  // namespace quor
