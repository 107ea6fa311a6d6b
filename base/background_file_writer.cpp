/*
 * Lets one thread make the pieces of a file while another writes them through the
 * AtomicFileWriter. hand() swaps a finished piece into `waiting_`, run() swaps it out and writes
 * it with the lock released, and both wake each other through `changed_`. `failure_` keeps the
 * first failed write's reason, so every later hand() or finish() returns it. When no thread could
 * be started, hand() writes on the caller's thread instead.
 */
#include "base/background_file_writer.h"

#include <system_error>
#include <utility>

namespace quor {

BackgroundFileWriter::BackgroundFileWriter(AtomicFileWriter& file) : file_(file) {
    try {
        // std::thread throws std::system_error when it cannot start; `thread_` then stays
        // unjoinable, and that is what sends hand() and finish() to the caller's thread.
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
}

BackgroundFileWriter::~BackgroundFileWriter() {
    stop();
}

void BackgroundFileWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool BackgroundFileWriter::hand(std::string& piece, std::string& error) {
    if (!thread_.joinable()) {
        // After one failed write nothing more is written.
        const bool written = failure_.empty() && file_.write(piece, failure_);
        piece.clear();
        if (!written) error = failure_;
        return written;
    }
    std::unique_lock lock(mutex_);
    // A piece still waiting means the thread is behind, so the caller blocks here; a failure wakes
    // it too, so it never waits forever.
    changed_.wait(lock, [this] { return !hasWaiting_ || !failure_.empty(); });
    if (!failure_.empty()) {
        error = failure_;
        piece.clear();
        return false;
    }
    // `waiting_` is the emptied buffer of a piece already written: it is the next to fill.
    std::swap(piece, waiting_);
    piece.clear();
    hasWaiting_ = true;
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool BackgroundFileWriter::finish(std::string& error) {
    std::unique_lock lock(mutex_);
    if (thread_.joinable()) {
        // The piece being written counts as well as the waiting one.
        changed_.wait(lock, [this] { return (!hasWaiting_ && !writing_) || !failure_.empty(); });
    }
    if (failure_.empty()) return true;
    error = failure_;
    return false;
}

void BackgroundFileWriter::run() {
    std::string piece;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return hasWaiting_ || stopping_; });
        // Stopping is checked before a waiting piece is taken, so the destructor drops that piece;
        // a piece already being written is finished, because stop() joins.
        if (stopping_) return;
        std::swap(piece, waiting_);
        hasWaiting_ = false;
        writing_ = true;
        // The write runs without the lock, so hand() can queue the next piece meanwhile.
        lock.unlock();
        changed_.notify_all();

        std::string reason;
        const bool written = file_.write(piece, reason);
        piece.clear();

        lock.lock();
        writing_ = false;
        if (!written) failure_ = reason;
        changed_.notify_all();
        // After a failure the thread ends.
        if (!written) return;
    }
}

}  // namespace quor
