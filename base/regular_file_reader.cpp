/*
 * Reads files by the header's rules. RegularFile opens a path, checks through the opened
 * descriptor that it is a regular file, and retries reads cut short by EINTR. LineSplitter turns
 * pieces of any size into lines while holding at most its limit. RegularFileLines reads one block
 * per step into a buffer kept across opens and feeds it to a fresh splitter, and readFileLines
 * drives it to the end. readSmallFile fills a string that grows by doubling and stops one byte
 * past the limit.
 */
#include "base/regular_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/os_file.h"

namespace quor {

namespace {

ReadError failure(ReadFailure kind, int errorNumber = 0) {
    ReadError error;
    error.failure = kind;
    error.errorNumber = errorNumber;
    return error;
}

// Returns end when c is absent, so callers compare against end instead of testing for null.
const char* find(const char* p, const char* end, char c) {
    const void* at = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return at != nullptr ? static_cast<const char*>(at) : end;
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string ReadError::reason() const {
    switch (failure) {
        case ReadFailure::none:
            return {};
        case ReadFailure::folder:
            return std::strerror(EISDIR);
        case ReadFailure::notRegularFile:
            return "not a regular file (a device or a pipe)";
        case ReadFailure::tooLarge:
            return "larger than " + std::to_string(limit) + " bytes";
        case ReadFailure::openFailed:
        case ReadFailure::readFailed:
            break;
    }
    return std::strerror(errorNumber);
}

std::string ReadError::describe(const std::filesystem::path& path) const {
    // Every failure other than openFailed is worded "cannot read", including folder and tooLarge.
    const char* action = failure == ReadFailure::openFailed ? "cannot open" : "cannot read";
    return std::string(action) + " \"" + path.string() + "\": " + reason();
}

RegularFile::~RegularFile() {
    close();
}

ReadError RegularFile::open(const std::filesystem::path& path) {
    // Closing first lets one object be reopened; after a failed open it stays closed with size 0.
    close();
    const int fd = os::openForReading(path);
    if (fd < 0) {
        const int errorNumber = errno;
        // openForReading reports a folder as EISDIR, which becomes a folder failure without an
        // error number.
        return errorNumber == EISDIR ? failure(ReadFailure::folder)
                                     : failure(ReadFailure::openFailed, errorNumber);
    }
    os::FileStatus info;
    if (!os::status(fd, info)) {
        const int errorNumber = errno;
        os::close(fd);
        return failure(ReadFailure::openFailed, errorNumber);
    }
    if (!info.regular) {
        os::close(fd);
        return failure(info.folder ? ReadFailure::folder : ReadFailure::notRegularFile);
    }
    fd_ = fd;
    size_ = info.size;
    return {};
}

ReadError RegularFile::read(char* data, std::size_t capacity, std::size_t& got) {
    got = 0;
    if (fd_ < 0) return failure(ReadFailure::readFailed, EBADF);
    for (;;) {
        const std::int64_t n = os::read(fd_, data, capacity);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        // An EINTR read is tried again; any other errno ends the read as readFailed.
        if (errno != EINTR) return failure(ReadFailure::readFailed, errno);
    }
}

void RegularFile::close() {
    if (fd_ >= 0) os::close(fd_);
    fd_ = -1;
    size_ = 0;
}

LineSplitter::LineSplitter(std::size_t limit) : limit_(limit) {}

void LineSplitter::hold(std::string_view part) {
    if (!open_) held_.reserve(limit_);  // the one allocation a held line ever needs
    open_ = true;
    heldLength_ += part.size();
    // held_ never grows past limit_, so room is 0 once it is full and later parts are only counted
    // in heldLength_. With limit 4, the parts "abc" and "defg" hold "abcd" with heldLength_ 7.
    const std::size_t room = limit_ - held_.size();
    held_.append(part.substr(0, room));
    mostHeld_ = std::max(mostHeld_, held_.size());
}

void LineSplitter::pass(std::string_view line, std::size_t fullLength, const LineCallback& onLine) {
    if (fullLength > limit_) ++cutLines_;
    onLine(line.substr(0, limit_));
}

void LineSplitter::feed(std::string_view bytes, const LineCallback& onLine) {
    if (bytes.empty()) return;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // An LF at the start of a piece completes a CR that ended the previous piece, so it must not
    // end a second, empty line.
    if (afterCr_ && *p == '\n') ++p;
    afterCr_ = false;
    // The next CR and the next LF ahead of p, each searched once per occurrence: a file with
    // one kind of line end does not rescan the piece for the other kind at every line.
    const char* nextCr = nullptr;
    const char* nextLf = nullptr;
    while (p < end) {
        // Each cached position is searched again only once p has passed it. For "a\nb\nc\r\n" the
        // CR at index 5 is found once and reused while the LFs before it are handed over.
        if (nextCr == nullptr || nextCr < p) nextCr = find(p, end, '\r');
        if (nextLf == nullptr || nextLf < p) nextLf = find(p, end, '\n');
        const char* q = std::min(nextCr, nextLf);
        const std::string_view part(p, static_cast<std::size_t>(q - p));
        // No line end remains, so the rest is held and the line stays open for the next feed or
        // for finish.
        if (q == end) {
            hold(part);
            return;
        }
        // An open line joins its held start to this part, is handed over with its full length and
        // is then reset.
        if (open_) {
            hold(part);
            pass(held_, heldLength_, onLine);
            held_.clear();
            heldLength_ = 0;
            open_ = false;
        } else {
            pass(part, part.size(), onLine);
        }
        // A CR as the last byte sets afterCr_ for the next piece; a CR followed by LF consumes
        // both bytes as one line end.
        if (*q == '\r') {
            if (q + 1 == end) {
                afterCr_ = true;
            } else if (q[1] == '\n') {
                ++q;
            }
        }
        p = q + 1;
    }
}

void LineSplitter::finish(const LineCallback& onLine) {
    // Hands over the held last line, then resets the stream state so the splitter can be reused;
    // cutLines_ and mostHeld_ are kept.
    if (open_) pass(held_, heldLength_, onLine);
    held_.clear();
    heldLength_ = 0;
    open_ = false;
    afterCr_ = false;
}

RegularFileLines::RegularFileLines(LineReadOptions options)
    : options_(options), splitter_(options.lineLimit) {}

RegularFileLines::~RegularFileLines() = default;

ReadError RegularFileLines::open(const std::filesystem::path& path) {
    error_ = file_.open(path);
    done_ = !error_.ok();
    if (done_) return error_;
    // A fresh splitter for each file, so a held line or counts from an earlier file do not carry
    // over.
    splitter_ = LineSplitter(options_.lineLimit);
    // The block is allocated once and kept across opens; for_overwrite skips zeroing its 1 MiB.
    if (!block_) block_ = std::make_unique_for_overwrite<char[]>(blockBytes);
    atStart_ = true;
    bytesRead_ = 0;
    return error_;
}

bool RegularFileLines::step(const LineCallback& onLine, std::size_t maxBytes) {
    if (done_) return false;
    std::size_t got = 0;
    // maxBytes 0 still reads one byte, so a step always moves forward; anything above blockBytes
    // is held to the block.
    error_ = file_.read(block_.get(), std::clamp<std::size_t>(maxBytes, 1, blockBytes), got);
    if (!error_.ok() || got == 0) {
        // After a failed read the partial last line is not handed over; only a clean end calls
        // finish.
        if (error_.ok()) splitter_.finish(onLine);
        done_ = true;
        file_.close();
        return false;
    }
    bytesRead_ += got;
    std::string_view bytes(block_.get(), got);
    if (atStart_) {
        atStart_ = false;
        // A mark split over two steps is only possible with steps under three bytes; such a
        // caller asks for lines, not for the mark's removal.
        if (options_.dropByteOrderMark && bytes.starts_with(byteOrderMark))
            bytes.remove_prefix(byteOrderMark.size());
    }
    splitter_.feed(bytes, onLine);
    return true;
}

ReadError readFileLines(const std::filesystem::path& path, const LineCallback& onLine,
                        const LineReadOptions& options, const ReadProgress& progress) {
    RegularFileLines lines(options);
    if (ReadError error = lines.open(path); !error.ok()) return error;
    while (lines.step(onLine)) {
        // totalBytes is the size at open, so bytesRead can pass it if the file grew meanwhile.
        if (progress) progress(lines.bytesRead(), lines.totalBytes());
    }
    return lines.error();
}

ReadError readSmallFile(const std::filesystem::path& path, std::size_t maxBytes,
                        std::string& bytes) {
    bytes.clear();
    RegularFile file;
    if (ReadError error = file.open(path); !error.ok()) return error;
    ReadError tooLarge = failure(ReadFailure::tooLarge);
    tooLarge.limit = maxBytes;
    if (file.size() > maxBytes) return tooLarge;
    // One byte beyond the limit tells a file at the limit from a larger one.
    bytes.resize(std::min<std::uint64_t>(file.size(), maxBytes) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes) {
                bytes.clear();
                return tooLarge;
            }
            // With maxBytes 10000 and a reported size of 0, the buffer grows 1, 4096, 8192, 10001;
            // once 10001 bytes are used the file is refused as tooLarge.
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(used * 2, 4096)));
        }
        std::size_t got = 0;
        if (ReadError error = file.read(bytes.data() + used, bytes.size() - used, got);
            !error.ok()) {
            bytes.clear();
            return error;
        }
        if (got == 0) break;
        used += got;
    }
    // Shrinks the string to the bytes actually read.
    bytes.resize(used);
    return {};
}

}  // namespace quor
