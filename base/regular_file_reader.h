#pragma once
// Every file the program reads is opened here, under one rule: only regular files are read, and
// what a file holds never decides how much memory the reading takes. A FIFO without a writer
// would block a plain open, a device such as /dev/zero never ends and a terminal could become
// the controlling one, so a path is opened without waiting and refused by the kind of the opened
// descriptor before a byte is read. Text is taken a line at a time, each line held only up to a
// limit; small files that are parsed whole (JSON, descriptors) are read up to a size limit.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quor {

// Why a file was not read (whole).
enum class ReadFailure { none, folder, notRegularFile, tooLarge, openFailed, readFailed };

struct ReadError {
    ReadFailure failure = ReadFailure::none;
    int errorNumber = 0;    // the system's error number for openFailed and readFailed
    std::size_t limit = 0;  // the size limit for tooLarge

    bool ok() const { return failure == ReadFailure::none; }
    // The cause alone, in English: the system's text ("Is a directory" for a folder), "not a
    // regular file (a device or a pipe)" or "larger than N bytes".
    std::string reason() const;
    // "cannot open \"PATH\": " (or "cannot read") and the reason, as the command line says it.
    std::string describe(const std::filesystem::path& path) const;
};

// An open regular file, closed when dropped.
class RegularFile {
  public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens `path` for reading, or says why not: a folder, anything that is not a regular file
    // and a path the system refuses are each a failure, and no read is tried on them.
    ReadError open(const std::filesystem::path& path);
    bool isOpen() const { return fd_ >= 0; }
    // The size when it was opened.
    std::uint64_t size() const { return size_; }
    // Up to `capacity` bytes into `data`; `got` is 0 at the end of the file.
    ReadError read(char* data, std::size_t capacity, std::size_t& got);
    void close();

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Longer than any line of the program's text formats (project and program files, waveform data
// files, recordings); the start of a longer line is kept up to this many characters.
inline constexpr std::size_t defaultLineLimit = 4096;

using LineCallback = std::function<void(std::string_view line)>;

// Cuts a byte stream into lines as it arrives: CR, LF and CR LF each end a line (also when a CR
// LF pair is split between two pieces); a last line without an end counts, an empty stream has
// no lines. A line longer than the limit is handed over cut to its first `limit` characters, and
// the rest passes without being stored, so no more than `limit` characters are ever held.
class LineSplitter {
  public:
    explicit LineSplitter(std::size_t limit = defaultLineLimit);
    void feed(std::string_view bytes, const LineCallback& onLine);
    // Ends the stream: hands over a last line without a line end.
    void finish(const LineCallback& onLine);

    std::size_t limit() const { return limit_; }
    // Lines handed over cut so far.
    std::uint64_t cutLines() const { return cutLines_; }
    // The most characters held at once for a line spanning pieces (never above the limit).
    std::size_t mostHeld() const { return mostHeld_; }

  private:
    void hold(std::string_view part);
    void pass(std::string_view line, std::size_t fullLength, const LineCallback& onLine);

    std::size_t limit_;
    std::string held_;
    std::size_t heldLength_ = 0;  // the held line's full length so far, cut part included
    bool open_ = false;           // characters read since the last line end
    bool afterCr_ = false;        // the previous piece ended with CR
    std::uint64_t cutLines_ = 0;
    std::size_t mostHeld_ = 0;
};

struct LineReadOptions {
    std::size_t lineLimit = defaultLineLimit;
    // A UTF-8 byte order mark at the start of the file is no part of its first line.
    bool dropByteOrderMark = false;
};

using ReadProgress = std::function<void(std::uint64_t bytesRead, std::uint64_t totalBytes)>;

// The lines of a regular file, read a piece at a time, so that a caller on the GUI thread can
// keep its event loop going and stop early. Memory is one read block and one line limit,
// whatever the file holds.
class RegularFileLines {
  public:
    static constexpr std::size_t blockBytes = 1024 * 1024;

    explicit RegularFileLines(LineReadOptions options = {});
    ~RegularFileLines();
    RegularFileLines(const RegularFileLines&) = delete;
    RegularFileLines& operator=(const RegularFileLines&) = delete;

    ReadError open(const std::filesystem::path& path);
    // Reads up to `maxBytes` more (at most one block) and hands over the lines they end, in
    // file order; at the end of the file also the last line. False once the file is done or a
    // read failed (see error()).
    bool step(const LineCallback& onLine, std::size_t maxBytes = blockBytes);

    bool done() const { return done_; }
    const ReadError& error() const { return error_; }
    std::uint64_t bytesRead() const { return bytesRead_; }
    // The file's size at open().
    std::uint64_t totalBytes() const { return file_.size(); }
    const LineSplitter& splitter() const { return splitter_; }

  private:
    LineReadOptions options_;
    RegularFile file_;
    LineSplitter splitter_;
    std::unique_ptr<char[]> block_;
    bool atStart_ = true;
    bool done_ = true;
    ReadError error_;
    std::uint64_t bytesRead_ = 0;
};

// A whole file line by line (RegularFileLines to the end). Lines read before a failure were
// handed over.
ReadError readFileLines(const std::filesystem::path& path, const LineCallback& onLine,
                        const LineReadOptions& options = {}, const ReadProgress& progress = {});

// A small file whole, for formats parsed at once: more than `maxBytes` is refused as tooLarge
// (also for files whose size the system reports as 0, such as those under /proc and /sys), and
// `bytes` then holds nothing.
ReadError readSmallFile(const std::filesystem::path& path, std::size_t maxBytes,
                        std::string& bytes);

}  // namespace quor
