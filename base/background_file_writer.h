#pragma once
// Hands the pieces of a large file to a thread of its own that writes them through an
// AtomicFileWriter, so that making the next piece and copying the last one into the system
// overlap. At most one piece waits while another is written: handing one over waits while the
// writer is behind, so memory stays at three pieces.
//
// When no thread can be started the pieces are written on the caller's thread.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "base/atomic_file.h"

namespace quor {

class BackgroundFileWriter {
  public:
    // `file` must be open, and outlive this writer.
    explicit BackgroundFileWriter(AtomicFileWriter& file);
    ~BackgroundFileWriter();  // waits for the piece in hand, drops any waiting one
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Takes `piece` and leaves an empty buffer in its place to fill next. False, with the reason,
    // once a write has failed; nothing more is written then.
    bool hand(std::string& piece, std::string& error);
    // Waits until every piece handed over is written; false with the reason of a failed write.
    bool finish(std::string& error);

  private:
    void run();
    void stop();

    AtomicFileWriter& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string waiting_;  // handed over, not yet taken by the thread
    bool hasWaiting_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    std::string failure_;
    std::thread thread_;
};

}  // namespace quor
