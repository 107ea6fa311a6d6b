/*
 * Gives the POSIX form of the calls declared in os_file.h, each a thin wrapper over one system or
 * C library call. Descriptors opened here carry O_CLOEXEC, so child processes do not inherit them,
 * and byte counts are cut to INT_MAX. Failures leave errno as the system set it. The only
 * exceptions are reserve(), which returns the error number as posix_fallocate does, and
 * createUnnamedFile(), which puts back the errno of the failed unlink.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/os_file.h"

namespace quor::os {

namespace {

// For example, a request for 3 GiB asks for INT_MAX bytes, and the caller sees a short read or
// write.
std::size_t clampCount(std::size_t count) {
    return count > static_cast<std::size_t>(INT_MAX) ? static_cast<std::size_t>(INT_MAX) : count;
}

void fill(const struct stat& info, FileStatus& out) {
    out.regular = S_ISREG(info.st_mode);
    out.folder = S_ISDIR(info.st_mode);
    // 07777 keeps the setuid, setgid and sticky bits with the permission bits. 0222 is true for
    // any write bit, whoever the caller is; mayWrite() asks for the caller.
    out.mode = info.st_mode & 07777;
    out.writable = (info.st_mode & 0222) != 0;
    out.size = static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(text);
}

int open(const PathChar* path, int flags, int mode) {
    return ::open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode));
}

int openForReading(const std::filesystem::path& path) {
    // O_NONBLOCK keeps open() on a FIFO or device from waiting, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

std::FILE* openStream(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

int close(int fd) {
    return ::close(fd);
}

std::int64_t read(int fd, void* bytes, std::size_t count) {
    return ::read(fd, bytes, clampCount(count));
}

std::int64_t write(int fd, const void* bytes, std::size_t count) {
    return ::write(fd, bytes, clampCount(count));
}

std::int64_t readAt(int fd, void* bytes, std::size_t count, std::uint64_t offset) {
    return ::pread(fd, bytes, clampCount(count), static_cast<off_t>(offset));
}

std::int64_t writeAt(int fd, const void* bytes, std::size_t count, std::uint64_t offset) {
    return ::pwrite(fd, bytes, clampCount(count), static_cast<off_t>(offset));
}

std::int64_t position(int fd) {
    return ::lseek(fd, 0, SEEK_CUR);
}

int truncate(int fd, std::int64_t length) {
    return ::ftruncate(fd, static_cast<off_t>(length));
}

int fsync(int fd) {
    return ::fsync(fd);
}

int reserve(int fd, std::int64_t offset, std::int64_t length) {
    // posix_fallocate returns its error number instead of setting errno, which is the form
    // reserve() promises.
    return ::posix_fallocate(fd, static_cast<off_t>(offset), static_cast<off_t>(length));
}

void startWriteBack(int fd, std::int64_t offset, std::int64_t length) {
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
}

int rename(const PathChar* from, const PathChar* to) {
    return ::rename(from, to);
}

int unlink(const PathChar* path) {
    return ::unlink(path);
}

int setMode(int fd, unsigned mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode));
}

int processId() {
    return static_cast<int>(::getpid());
}

int createUnnamedFile(const std::filesystem::path& folder, std::string_view prefix) {
    // O_TMPFILE names the folder and makes an unnamed file in it. EOPNOTSUPP comes from a file
    // system without such files, and EISDIR from a kernel that does not know the flag. Any other
    // error is returned as it is.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
    // File systems without unnamed files: a named one, removed at once.
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    // Unlinking at once means the file goes away when it is closed. If the unlink fails, errno is
    // saved first, because close() may change it.
    if (fd >= 0 && ::unlink(pattern.c_str()) != 0) {
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return -1;
    }
    return fd;
}

bool status(const std::filesystem::path& path, FileStatus& out) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    fill(info, out);
    return true;
}

bool status(int fd, FileStatus& out) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    fill(info, out);
    return true;
}

bool mayWrite(const std::filesystem::path& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

bool holdExclusively(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool heldElsewhere(const std::filesystem::path& path) {
    // With O_NOFOLLOW a symbolic link fails to open, and like any open failure it counts as not
    // held.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    // Only EWOULDBLOCK, meaning an exclusive lock stands in the way, counts as held; any other
    // flock failure counts as free.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

std::filesystem::path userDataFolder() {
    // A relative XDG_DATA_HOME is ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return data;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".local" / "share";
    }
    std::error_code ec;
    // If no temporary folder is known either, the error code leaves an empty path.
    return std::filesystem::temp_directory_path(ec);
}

}  // namespace quor::os
