/*
 * Implements the journal writer and reader declared in the header. create() picks an unused name
 * with O_EXCL, locks the file, writes the encoded head and returns a JournalFile whose Flusher
 * thread fsyncs after each append. reopen() cuts a left-behind journal back to its intact length
 * and locks it, and openToRead() makes a journal whose append always refuses. JournalReader reads
 * the head, then blocks in order, and stops at the first block whose header, entry numbering or
 * decoding fails. summarize() drives that reader to count reports, and abandonedJournals() lists
 * the unlocked journals by write time.
 */
#include "recording/journal_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "base/os_file.h"
#include "recording/positional_io.h"

namespace quor::journal {

namespace {

// One fault counter is shared by every writeFullyAt call in this file, so the testing limit counts
// bytes across all journals in the process.
InjectedWriteFault writeFault;

// A path in a message, as UTF-8 whatever the system's own form.
std::string pathText(const std::filesystem::path& path) {
    // u8string() gives char8_t; its bytes are copied unchanged into a plain std::string so they
    // can be joined to other message text.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string systemError(const std::string& what, const std::filesystem::path& path, int error) {
    return what + " \"" + pathText(path) + "\": " + std::strerror(error);
}

// "recording-20261213-221501Z-12345.qtj": the start in UTC, and the process.
std::string fileNameFor(std::int64_t startMs, int attempt) {
    using namespace std::chrono;
    // Milliseconds are cut to whole seconds. For example, startMs 90061000 is 90061 s, which is
    // one day plus 3661 s, giving the stamp "19700102-010101Z".
    const sys_seconds start{duration_cast<seconds>(milliseconds(startMs))};
    const sys_days day = floor<days>(start);
    const year_month_day date{day};
    const hh_mm_ss time{start - day};
    char stamp[32];
    // For a four-digit year the stamp is 16 characters plus the terminator, well within the 32
    // bytes.
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02u-%02d%02d%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    std::string name = std::string("recording-") + stamp + "-" + std::to_string(os::processId());
    // Attempt 0 has no suffix and attempt 3 gives "...-<pid>-3.qtj", so retries within the same
    // second and process get distinct names.
    if (attempt > 0) name += "-" + std::to_string(attempt);
    return name + fileSuffix;
}

}  // namespace

std::filesystem::path userFolder() {
    return os::userDataFolder() / "quor-touch-tool" / "recordings";
}

// Flushes the journal to the device on a thread of its own: a flush can take a while on a busy
// disk, and the recording must not wait for it.
struct JournalFile::Flusher {
    // thread_ is declared last, so the mutex, the condition variable and both flags are built
    // before run() starts on the new thread.
    explicit Flusher(int fd) : fd_(fd), thread_([this] { run(); }) {}
    // run() checks requested_ before stop_, so a flush requested before destruction is still
    // carried out before the thread exits and join returns.
    ~Flusher() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void request() {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        wake_.notify_one();
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return requested_ || stop_; });
            if (!requested_) return;
            // Clearing the flag before the sync merges every request that arrives during an fsync
            // into a single later fsync.
            requested_ = false;
            // The lock is released during the slow fsync so that request(), called on the
            // appending thread, never waits for the disk.
            lock.unlock();
            os::fsync(fd_);
            lock.lock();
        }
    }

    int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// A read-only journal starts as failed, so append() refuses it, and it gets no flusher thread.
JournalFile::JournalFile(std::filesystem::path path, int fd, std::uint64_t size, bool readOnly)
    : path_(std::move(path)), fd_(fd), size_(size), failed_(readOnly), readOnly_(readOnly) {
    if (!readOnly) flusher_ = std::make_unique<Flusher>(fd);
}

JournalFile::~JournalFile() {
    // The flusher is stopped first so that its thread never syncs a descriptor that has already
    // been closed.
    flusher_.reset();
    if (fd_ >= 0) os::close(fd_);
}

void JournalFile::failWritesAfterForTesting(std::optional<std::uint64_t> bytes) {
    writeFault.failAfter(bytes);
}

std::unique_ptr<JournalFile> JournalFile::create(const std::filesystem::path& folder,
                                                 const Head& head, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the folder \"" + pathText(folder) + "\": " + ec.message();
        return nullptr;
    }
    // O_EXCL fails with EEXIST when the name is taken, and the loop then tries the next suffix.
    // Any other open error ends the attempt at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path = folder / fileNameFor(head.startMs, attempt);
        const int fd = os::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = systemError("cannot create", path, errno);
            return nullptr;
        }
        // Holding the lock is what makes inUse() report this journal as held, so
        // abandonedJournals() skips it.
        os::holdExclusively(fd);  // ours alone: the file is new
        const std::string bytes = encodeHead(head);
        // If the head cannot be written whole, the file is removed, so no headless journal is left
        // behind to be offered for recovery.
        if (!writeFullyAt(fd, bytes.data(), bytes.size(), 0, writeFault)) {
            error = systemError("cannot write", path, errno);
            os::close(fd);
            os::unlink(path.c_str());
            return nullptr;
        }
        auto writer = std::unique_ptr<JournalFile>(new JournalFile(path, fd, bytes.size()));
        // Asks for a flush so that the head reaches the device before any block is appended.
        writer->flusher_->request();
        return writer;
    }
    error = "cannot create a journal in \"" + pathText(folder) + "\": every name is taken";
    return nullptr;
}

std::unique_ptr<JournalFile> JournalFile::reopen(const std::filesystem::path& path,
                                                 std::uint64_t intactBytes, std::string& error) {
    const int fd = os::open(path.c_str(), O_RDWR, 0);
    if (fd < 0) {
        error = systemError("cannot open", path, errno);
        return nullptr;
    }
    if (!os::holdExclusively(fd)) {
        error = "\"" + pathText(path) + "\" is in use by another process";
        os::close(fd);
        return nullptr;
    }
    // Cutting the file at intactBytes drops any partial or damaged tail, so the next append lands
    // right after the last intact block.
    if (os::truncate(fd, static_cast<std::int64_t>(intactBytes)) != 0) {
        error = systemError("cannot write", path, errno);
        os::close(fd);
        return nullptr;
    }
    return std::unique_ptr<JournalFile>(new JournalFile(path, fd, intactBytes));
}

std::unique_ptr<JournalFile> JournalFile::openToRead(const std::filesystem::path& path,
                                                     std::uint64_t intactBytes,
                                                     std::string& error) {
    // No lock is taken here, so a journal opened to read stays unheld.
    const int fd = os::openForReading(path);
    if (fd < 0) {
        error = systemError("cannot open", path, errno);
        return nullptr;
    }
    return std::unique_ptr<JournalFile>(new JournalFile(path, fd, intactBytes, true));
}

bool JournalFile::append(std::string_view block, std::string& error) {
    // failed_ covers both a journal opened read-only and one whose earlier write failed.
    if (failed_ || fd_ < 0) {
        error = "the journal \"" + pathText(path_) + "\" takes no more";
        return false;
    }
    if (!writeFullyAt(fd_, block.data(), block.size(), size_, writeFault)) {
        error = systemError("cannot write", path_, errno);
        failed_ = true;
        // What was written of the block is no block: the reader would stop there anyway.
        os::truncate(fd_, static_cast<std::int64_t>(size_));
        return false;
    }
    size_ += block.size();
    // One request per block; the flusher merges requests that pile up into one fsync.
    if (flusher_) flusher_->request();
    return true;
}

bool JournalFile::read(std::uint64_t offset, void* out, std::size_t size) const {
    // Reads are bounded by size_, which for openToRead is intactBytes, so bytes past the intact
    // part are never returned.
    if (fd_ < 0 || offset + size > size_) return false;
    return readFullyAt(fd_, out, size, offset);
}

void JournalFile::remove() {
    flusher_.reset();
    if (fd_ >= 0) {
        // Only a writable journal is unlinked. Unlinking before close keeps the lock held until
        // the file is already gone. Setting fd_ to -1 then makes later calls fail and makes the
        // destructor skip the close.
        if (!readOnly_) os::unlink(path_.c_str());
        os::close(fd_);
    }
    fd_ = -1;
}

// Loops over short reads. A zero-byte read means end of file. On failure `into` keeps only the
// bytes actually read, so the caller can inspect them.
bool JournalReader::readExactly(std::string& into, std::size_t count) {
    into.resize(count);
    std::size_t have = 0;
    while (have < count) {
        std::size_t got = 0;
        if (!file_.read(into.data() + have, count - have, got).ok() || got == 0) {
            into.resize(have);
            return false;
        }
        have += got;
    }
    return true;
}

std::string JournalReader::open(const std::filesystem::path& path) {
    if (const ReadError error = file_.open(path); !error.ok()) return error.describe(path);
    std::string fixed;
    std::string rest;
    const std::string notJournal = "\"" + pathText(path) + "\" is not a recording journal";
    if (!readExactly(fixed, headFixedBytes)) return notJournal;
    // A little-endian 32-bit length at bytes 20..23. For example, bytes 10 02 00 00 give 0x0210 =
    // 528. The top byte is widened first so that shifting it by 24 cannot overflow int.
    const std::uint64_t setUpLength =
        static_cast<std::uint8_t>(fixed[20]) | static_cast<std::uint8_t>(fixed[21]) << 8 |
        static_cast<std::uint8_t>(fixed[22]) << 16 |
        static_cast<std::uint64_t>(static_cast<std::uint8_t>(fixed[23])) << 24;
    // The length is checked against maxSetUpBytes before reading, so a corrupt value cannot force
    // a huge allocation.
    if (setUpLength > maxSetUpBytes || !readExactly(rest, setUpLength)) return notJournal;
    const std::optional<ParsedHead> parsed = parseHead(fixed + rest);
    if (!parsed) return notJournal;
    head_ = parsed->head;
    // Reading starts counting intact bytes from the full length of the parsed head.
    intactBytes_ = parsed->length;
    return {};
}

bool JournalReader::next(std::vector<Entry>& entries) {
    if (ended_) return false;
    // Setting ended_ first means every early return leaves the reader ended; only a fully decoded
    // block clears the flag again.
    ended_ = true;
    // Zeros are what a power cut leaves where a block was never written: an end, not damage.
    auto stopAt = [this](const std::string& read) {
        damaged_ = read.find_first_not_of('\0') != std::string::npos;
        return false;
    };
    std::string header;
    if (!readExactly(header, blockHeaderBytes)) return stopAt(header);
    const std::optional<BlockHeader> h = parseBlockHeader(header);
    // A block whose first entry number does not continue the count so far ends the reading, just
    // as a damaged block does.
    if (!h || h->firstEntry != nextEntry_) return stopAt(header);
    std::string stored;
    if (!readExactly(stored, h->storedLength)) return stopAt(header);
    std::optional<std::vector<Entry>> decoded = decodeBlock(header + stored);
    if (!decoded) return stopAt(header);
    entries = std::move(*decoded);
    nextEntry_ += entries.size();
    // The intact length grows only after the block has decoded, so it always ends on a block
    // boundary.
    intactBytes_ += blockHeaderBytes + h->storedLength;
    ended_ = false;
    return true;
}

std::optional<JournalSummary> summarize(const std::filesystem::path& path, std::string& error) {
    JournalReader reader;
    error = reader.open(path);
    if (!error.empty()) return std::nullopt;
    JournalSummary summary;
    summary.path = path;
    summary.head = reader.head();
    // Starts from the head's set-up; each later set-up entry replaces it, so the newest one
    // remains.
    summary.lastSetUp = reader.head().setUp;
    std::vector<Entry> entries;
    while (reader.next(entries)) {
        for (const Entry& e : entries) {
            if (e.kind == EntryKind::setUp) summary.lastSetUp = e.bytes;
            if (e.kind != EntryKind::report) continue;
            ++summary.reports;
            if (e.bytes.size() >= 39 && e.bytes[0] == 0) ++summary.samples;
        }
    }
    summary.fileBytes = reader.fileBytes();
    summary.intactBytes = reader.intactBytes();
    summary.damaged = reader.damaged();
    return summary;
}

bool inUse(const std::filesystem::path& path) {
    return os::heldElsewhere(path);
}

std::vector<std::filesystem::path> abandonedJournals(const std::filesystem::path& folder) {
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> found;
    std::error_code ec;
    // Directory errors go to ec, which turns the loop into an empty one, so a missing folder
    // yields no paths.
    for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code itemError;
        if (item.path().extension() != fileSuffix || !item.is_regular_file(itemError)) continue;
        if (inUse(item.path())) continue;
        found.emplace_back(item.last_write_time(itemError), item.path());
    }
    // Pairs sort by write time first, so the oldest journal comes first, with ties broken by path.
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> paths;
    for (auto& f : found) paths.push_back(std::move(f.second));
    return paths;
}

}  // namespace quor::journal
