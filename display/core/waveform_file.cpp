/*
 * Reads waveform data files as a stream: a regular file is opened without blocking, read in blocks
 * of at most 1 MiB, cut into lines by LineSplitter, and each line parsed into sixteen hex channel
 * values. WaveformFileReader keeps the descriptor, the splitter and the block between calls, so a
 * caller can drive it with step() a bounded amount at a time. readAll and importWaveformFile run
 * step() until it returns false. Accepted values go through the caller's lastValue array, which
 * carries the last good value of each channel across lines. readTextLines does the same splitting
 * without parsing.
 */
#include "display/core/waveform_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quor {

namespace {

constexpr std::size_t firstValueOffset = 14;
// Size of every read buffer; step() clamps its byte limit to this because block_ holds no more.
constexpr std::size_t readBlockBytes = 1024 * 1024;

// Sixteen channels of four digits each end at 14 + 64 = 78, so a line of the minimum length holds
// every field.
static_assert(firstValueOffset + 4 * waveformChannelCount == waveformLineMinLength);

// Hex digit values, -1 for every other character.
struct HexTable {
    std::int8_t value[256];
    constexpr HexTable() : value{} {
        for (int c = 0; c < 256; ++c) {
            value[c] = c >= '0' && c <= '9'   ? static_cast<std::int8_t>(c - '0')
                       : c >= 'A' && c <= 'F' ? static_cast<std::int8_t>(c - 'A' + 10)
                       : c >= 'a' && c <= 'f' ? static_cast<std::int8_t>(c - 'a' + 10)
                                              : std::int8_t{-1};
        }
    }
};
constexpr HexTable hexTable;

// The value of `digits` hex characters at `at`, or -1 if one of them is not a hex digit.
int hexField(const char* at, std::size_t digits) {
    int value = 0;
    int bad = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = hexTable.value[static_cast<unsigned char>(at[i])];
        // A bad digit is -1, which sets the sign bit of `bad` for good; `value` may then be
        // garbage but is not returned. Four digits give at most 0xFFFF, which fits an int.
        bad |= digit;
        value = value * 16 + digit;
    }
    return bad < 0 ? -1 : value;
}

std::string fileError(std::string_view action, const std::filesystem::path& path, int error) {
    return std::string(action) + " \"" + path.string() + "\": " + std::strerror(error);
}

// Regular files only: a device or a FIFO may never end, or block the open itself, so it is
// opened without waiting and refused before anything is read. Returns the descriptor, or -1 with
// `error` set.
int openRegularFile(const std::filesystem::path& path, std::uint64_t& size, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = fileError("cannot open", path, errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = fileError("cannot read", path, errno);
    } else if (S_ISDIR(st.st_mode)) {
        error = fileError("cannot read", path, EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        error = "cannot read \"" + path.string() + "\": not a regular file (a device or a pipe)";
    } else {
        // The size is used only as the progress total.
        size = static_cast<std::uint64_t>(st.st_size);
        return fd;
    }
    ::close(fd);
    return -1;
}

// Retries only on EINTR. On success `got` is the byte count, 0 at end of file; on failure errno is
// left for the caller's message.
bool readSome(int fd, char* data, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        got = static_cast<std::size_t>(n);
        return true;
    }
}

}  // namespace

// Cuts a byte stream into lines. A line that spans blocks is held, but only up to `keep`
// characters: the rest of an over-long line passes without being stored.
namespace detail {

class LineSplitter {
  public:
    // Reserving `keep` up front means hold() never grows the buffer.
    explicit LineSplitter(std::size_t keep) : keep_(keep) { held_.reserve(keep); }

    template <typename OnLine>
    void feed(const char* p, const char* end, OnLine&& onLine) {
        // A CR that ended the previous block and an LF that starts this one form one CR LF, so the
        // LF is skipped instead of giving an empty line.
        if (p < end && afterCr_ && *p == '\n') ++p;
        afterCr_ = false;
        // Next CR and next LF ahead of p, each searched once per occurrence: a file with only
        // one kind of line end does not rescan the block for the other kind at every line.
        const char* nextCr = nullptr;
        const char* nextLf = nullptr;
        while (p < end) {
            // The null start is below p, so the first pass searches for both; later a search runs
            // again only once p has passed the last hit.
            if (nextCr < p) nextCr = find(p, end, '\r');
            if (nextLf < p) nextLf = find(p, end, '\n');
            // find() returns `end` when the character is absent, so q is the nearer line end, and
            // q == end means none is left in this block.
            const char* q = std::min(nextCr, nextLf);
            if (q == end) {
                // The unfinished tail waits for the next block or finish().
                hold(p, end);
                return;
            }
            // A line begun in an earlier block is completed in held_ and delivered from there.
            if (open_) {
                hold(p, q);
                onLine(std::string_view(held_));
                held_.clear();
                open_ = false;
            } else {
                // A line wholly inside the block is passed in place, without copying, cut to
                // keep_.
                onLine(std::string_view(p, std::min<std::size_t>(q - p, keep_)));
            }
            // Example: blocks "AB\r" then "\nCD" give AB at the CR, set afterCr_, skip the LF next
            // time, hold CD, and finish() delivers CD.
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

    template <typename OnLine>
    void finish(OnLine&& onLine) {
        // Delivers a last line without an end; an empty file never sets open_, so it yields no
        // line.
        if (open_) onLine(std::string_view(held_));
        held_.clear();
        open_ = false;
    }

  private:
    static const char* find(const char* p, const char* end, char c) {
        const void* at = std::memchr(p, c, static_cast<std::size_t>(end - p));
        return at ? static_cast<const char*>(at) : end;
    }

    void hold(const char* p, const char* q) {
        open_ = true;
        // Cannot wrap around: append is capped at `room`, so held_ never exceeds keep_.
        const std::size_t room = keep_ - held_.size();
        held_.append(p, std::min<std::size_t>(room, static_cast<std::size_t>(q - p)));
    }

    std::size_t keep_;
    std::string held_;
    bool open_ = false;     // characters read since the last line end
    bool afterCr_ = false;  // the previous block ended with CR
};

}  // namespace detail

std::optional<WaveformValues> parseWaveformLine(std::string_view line) {
    if (line.size() < waveformLineMinLength || line.size() > waveformLineMaxLength) {
        return std::nullopt;
    }
    // The report id at offsets 0-1 must read 00; a non-hex pair gives -1 and fails too.
    if (hexField(line.data(), 2) != 0) return std::nullopt;
    WaveformValues values{};
    int bad = 0;
    for (std::size_t k = 0; k < waveformChannelCount; ++k) {
        const int v = hexField(line.data() + firstValueOffset + 4 * k, 4);
        bad |= v;
        values[k] = static_cast<std::uint16_t>(v);
    }
    if (bad < 0) return std::nullopt;
    return values;
}

std::optional<WaveformValues> importWaveformLine(std::string_view line, WaveformValues& lastValue) {
    std::optional<WaveformValues> values = parseWaveformLine(line);
    if (!values) return std::nullopt;
    for (std::size_t k = 0; k < waveformChannelCount; ++k) {
        // Example: with lastValue[k] = 1200, 0xF123 becomes 1200, while 0x0400 is kept and becomes
        // the new last value.
        if ((*values)[k] >= waveformInvalidFrom) {
            (*values)[k] = lastValue[k];
        } else {
            lastValue[k] = (*values)[k];
        }
    }
    return values;
}

// Only a reference is kept, so `lastValue` must outlive the reader.
WaveformFileReader::WaveformFileReader(WaveformValues& lastValue) : lastValue_(lastValue) {}

WaveformFileReader::~WaveformFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

std::string WaveformFileReader::open(const std::filesystem::path& path) {
    path_ = path;
    fd_ = openRegularFile(path, totalBytes_, error_);
    if (fd_ < 0) {
        // Setting done_ makes every later step() return false at once.
        done_ = true;
        return error_;
    }
    // One more than the longest data line: anything cut to this length is skipped.
    lines_ = std::make_unique<detail::LineSplitter>(waveformLineMaxLength + 1);
    // The block is left uninitialised; only the `got` bytes of each read are used.
    block_ = std::make_unique_for_overwrite<char[]>(readBlockBytes);
    return {};
}

void WaveformFileReader::takeLine(std::string_view line, const RowCallback& onRow) {
    if (std::optional<WaveformValues> values = importWaveformLine(line, lastValue_)) {
        ++acceptedLines_;
        onRow(*values);
    } else {
        ++skippedLines_;
    }
}

// Returns true while more may follow. The lower clamp of 1 keeps a limit of 0 from reading nothing
// and being taken as end of file.
bool WaveformFileReader::step(const RowCallback& onRow, std::size_t maxBytes) {
    if (done_) return false;
    auto onLine = [&](std::string_view line) { takeLine(line, onRow); };
    std::size_t got = 0;
    if (!readSome(fd_, block_.get(), std::clamp<std::size_t>(maxBytes, 1, readBlockBytes), got)) {
        error_ = fileError("cannot read", path_, errno);
        done_ = true;
        return false;
    }
    if (got == 0) {
        // End of file: the pending line is delivered and the descriptor closed at once, so the
        // destructor has nothing left to close.
        lines_->finish(onLine);
        done_ = true;
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    const char* p = block_.get();
    bytesRead_ += got;
    // The byte order mark is looked for only in the first block read.
    if (atStart_) {
        atStart_ = false;
        if (got >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
    }
    lines_->feed(p, block_.get() + got, onLine);
    return true;
}

std::string WaveformFileReader::readAll(const RowCallback& onRow,
                                        const ProgressCallback& progress) {
    // Progress is reported after each block that was read, not after the final end-of-file call.
    while (step(onRow)) {
        if (progress) progress(bytesRead_, totalBytes_);
    }
    return error_;
}

std::string readTextLines(const std::filesystem::path& path,
                          const std::function<void(std::string_view line)>& onLine,
                          const ProgressCallback& progress) {
    std::uint64_t total = 0;
    std::string error;
    const int fd = openRegularFile(path, total, error);
    if (fd < 0) return error;
    auto block = std::make_unique_for_overwrite<char[]>(readBlockBytes);
    // Unlike WaveformFileReader, which keeps one more than the longest data line so over-long
    // lines fail the length check, this keeps waveformLineKeep characters for general text.
    detail::LineSplitter lines(waveformLineKeep);
    std::uint64_t done = 0;
    bool atStart = true;
    for (;;) {
        std::size_t got = 0;
        if (!readSome(fd, block.get(), readBlockBytes, got)) {
            error = fileError("cannot read", path, errno);
            break;
        }
        if (got == 0) break;
        const char* p = block.get();
        if (atStart && got >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
        atStart = false;
        lines.feed(p, block.get() + got, onLine);
        done += got;
        if (progress) progress(done, total);
    }
    // After a read error the held partial line is not delivered.
    if (error.empty()) lines.finish(onLine);
    ::close(fd);
    return error;
}

std::string importWaveformFile(const std::filesystem::path& path, WaveformValues& lastValue,
                               const std::function<void(const WaveformValues&)>& onValues,
                               const ProgressCallback& progress) {
    // The reader lives on the stack, so its destructor closes the file if reading stops on an
    // error.
    WaveformFileReader reader(lastValue);
    if (std::string error = reader.open(path); !error.empty()) return error;
    return reader.readAll(onValues, progress);
}

}  // namespace quor
