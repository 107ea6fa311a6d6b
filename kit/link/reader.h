#pragma once
// The reader thread of one connection. It blocks in the kit's read, hands a copy of every data
// report (byte 1 = 0x3B) to the GUI thread in arrival order, and pauses 1 ms per pass on its
// event. The hand-over queue is bounded: when the GUI thread falls behind (or shows a modal box),
// the reader waits. Every wait of the reader also ends when it is asked to stop, so stopping never
// deadlocks with the GUI thread; stop() joins the thread.
#include <QObject>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/session_state.h"

namespace quor {

// A manual-reset event, created signalled: the reader's 1 ms pause waits on it.
class ReaderEvent {
  public:
    void set();
    void reset();
    // Waits until signalled, the timeout passes or stopRequested becomes true.
    void waitFor(int ms, const std::atomic<bool>& stopRequested);
    void wake();  // ends a wait without signalling, for stop requests

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = true;
};

struct KitReportCopy {
    std::vector<std::uint8_t> bytes;  // as many as the kit declares
    std::uint16_t length = 0;         // bytes actually read
    // When the reader handed it over: reports that wait and are decoded together keep the times
    // they came at.
    std::chrono::steady_clock::time_point arrival{};
};

// Reports waiting for the GUI thread. Shared between one reader and the GUI thread.
//
// The hand-over never makes the reader wait once decoding runs: a reader that stopped reading
// would leave the kernel to drop reports from its own small buffer, unseen. When the GUI thread
// falls so far behind that the queue is full, the newest report is dropped instead and counted,
// so that the loss is known and what is kept stays in order. Before decoding starts (the windows
// are still being made) the reader may wait for room: nothing may be lost then.
class ReportQueue {
  public:
    explicit ReportQueue(std::size_t capacity) : capacity_(capacity) {}
    // Reader side. While holding, waits for room (false when stop was requested meanwhile);
    // otherwise a full queue drops the report and counts it (still true).
    // Returns through wasEmpty whether the GUI thread must be told.
    bool push(KitReportCopy&& report, const std::atomic<bool>& stopRequested, bool& wasEmpty);
    // GUI side: while holding, a full queue makes the reader wait instead of dropping.
    void setHolding(bool holding);
    // GUI side: takes the oldest report, or false when none is waiting.
    bool pop(KitReportCopy& out);
    void wakeAll();
    std::size_t size();
    // Reports dropped because the queue was full.
    std::uint64_t dropped();

  private:
    std::mutex mutex_;
    std::condition_variable notFull_;
    std::deque<KitReportCopy> reports_;
    std::size_t capacity_;
    std::uint64_t dropped_ = 0;
    bool holding_ = true;
};

class THidthread {
  public:
    struct Callbacks {
        // Called from the reader thread when the queue turned non-empty; must post to the GUI.
        std::function<void()> reportsWaiting;
        // Called from the reader thread once when the kit is gone; must post to the GUI.
        std::function<void()> kitGone;
        // Read on the reader thread to stamp each report's arrival; empty: the steady clock.
        std::function<std::chrono::steady_clock::time_point()> now;
    };

    // Starts the read loop at once.
    THidthread(KitHandle readHandle, std::uint16_t inputReportLength,
               std::shared_ptr<ReportQueue> queue, Callbacks callbacks);
    ~THidthread();  // stops and joins
    THidthread(const THidthread&) = delete;
    THidthread& operator=(const THidthread&) = delete;

    // Asks the loop to end, wakes every wait of the reader, and joins it. Idempotent.
    void stop();
    ReaderEvent& event() { return event_; }
    // Reports read from the kit so far, and whether one of them is still on its way to the
    // queue (read, not yet handed over or dropped for its marker).
    std::uint64_t reportsTaken() const { return taken_.load(); }
    bool holdsReport() const { return taken_.load() != settled_.load(); }

  private:
    void Execute();

    KitHandle readHandle_;
    std::uint16_t inputReportLength_;
    std::shared_ptr<ReportQueue> queue_;
    Callbacks callbacks_;
    ReaderEvent event_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<std::uint64_t> taken_{0};
    std::atomic<std::uint64_t> settled_{0};
    std::thread thread_;
};

}  // namespace quor
