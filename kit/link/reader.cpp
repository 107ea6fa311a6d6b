#include "kit/link/reader.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <chrono>

namespace quor {
namespace {
// A blocked read returns at least this often to look at the stop request.
constexpr int readTimeoutMs = 100;
// Bounded so that a stop request is looked at regularly even under a flood of reports.
constexpr int maxReportsPerPass = 64;
// How late the kernel may end the pause, in nanoseconds. At the kit's full rate a pause that ends
// exactly after 1 ms wakes the reader once per report; letting it end up to a millisecond later
// takes the reports in twos and halves the wake-ups. The kernel holds far more reports than
// arrive meanwhile, and the GUI thread takes them in runs anyway.
constexpr unsigned long pauseSlackNs = 1'000'000;
}  // namespace

void ReaderEvent::set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    cv_.notify_all();
}

void ReaderEvent::reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

void ReaderEvent::waitFor(int ms, const std::atomic<bool>& stopRequested) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(ms),
                 [&] { return signalled_ || stopRequested.load(); });
}

void ReaderEvent::wake() {
    { std::lock_guard lock(mutex_); }
    cv_.notify_all();
}

bool ReportQueue::push(KitReportCopy&& report, const std::atomic<bool>& stopRequested,
                       bool& wasEmpty) {
    std::unique_lock lock(mutex_);
    notFull_.wait(lock,
                  [&] { return !holding_ || reports_.size() < capacity_ || stopRequested.load(); });
    if (stopRequested) return false;
    wasEmpty = reports_.empty();
    if (reports_.size() >= capacity_) {
        ++dropped_;
        return true;
    }
    reports_.push_back(std::move(report));
    return true;
}

void ReportQueue::setHolding(bool holding) {
    {
        std::lock_guard lock(mutex_);
        holding_ = holding;
    }
    notFull_.notify_all();
}

std::uint64_t ReportQueue::dropped() {
    std::lock_guard lock(mutex_);
    return dropped_;
}

bool ReportQueue::pop(KitReportCopy& out) {
    {
        std::lock_guard lock(mutex_);
        if (reports_.empty()) return false;
        out = std::move(reports_.front());
        reports_.pop_front();
    }
    notFull_.notify_one();
    return true;
}

void ReportQueue::wakeAll() {
    { std::lock_guard lock(mutex_); }
    notFull_.notify_all();
}

std::size_t ReportQueue::size() {
    std::lock_guard lock(mutex_);
    return reports_.size();
}

THidthread::THidthread(KitHandle readHandle, std::uint16_t inputReportLength,
                       std::shared_ptr<ReportQueue> queue, Callbacks callbacks)
    : readHandle_(std::move(readHandle)),
      inputReportLength_(inputReportLength),
      queue_(std::move(queue)),
      callbacks_(std::move(callbacks)),
      thread_([this] { Execute(); }) {}

THidthread::~THidthread() {
    stop();
}

void THidthread::stop() {
    stopRequested_ = true;
    event_.wake();
    if (queue_) queue_->wakeAll();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void THidthread::Execute() {
#ifdef __linux__
    prctl(PR_SET_TIMERSLACK, pauseSlackNs, 0, 0, 0);
#endif
    // The whole report as the kit declares it; the copy is sized to it.
    const std::size_t length = inputReportLength_;
    while (!stopRequested_) {
        // One pass takes every report already waiting (the first read blocks), so that the 1 ms
        // pause per pass does not cap the rate below the kit's 1 000 reports per second.
        for (int taken = 0; taken < maxReportsPerPass && !stopRequested_; ++taken) {
            KitReportCopy report;
            report.bytes.assign(std::max<std::size_t>(length, 2), 0);
            int n = hid::readError;
            if (readHandle_ && length > 0)
                n = readHandle_->read(report.bytes.data(), length, taken == 0 ? readTimeoutMs : 0);
            if (n == hid::readDeviceGone || !readHandle_) {
                if (!stopRequested_ && callbacks_.kitGone) callbacks_.kitGone();
                return;
            }
            if (n <= 0) break;
            ++taken_;
            if (report.bytes[1] != 0x3B) {
                ++settled_;
                continue;
            }
            report.length = static_cast<std::uint16_t>(n);
            report.arrival = callbacks_.now ? callbacks_.now() : std::chrono::steady_clock::now();
            bool wasEmpty = false;
            if (!queue_->push(std::move(report), stopRequested_, wasEmpty)) return;
            if (wasEmpty && callbacks_.reportsWaiting) callbacks_.reportsWaiting();
            ++settled_;
        }
        event_.waitFor(1, stopRequested_);
        event_.reset();
    }
}

}  // namespace quor
