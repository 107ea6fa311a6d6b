/*
 * Maps the program's POSIX-style file calls onto Windows. Each file is opened with CreateFileW and
 * then wrapped in a C runtime descriptor, so later calls can use either the descriptor (_read,
 * _write, _chsize_s) or the handle fetched back from it. Every failure reports through errno,
 * translating the last Windows error through one table, so callers test errno as they would on
 * POSIX. Positional reads and writes, flushing and the cross-process lock all work on the handle,
 * and the lock covers a single byte far past the data. startWriteBack and setMode do nothing here.
 */
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>

#include "base/os_file.h"

namespace quor::os {

namespace {

// Caps a byte count at INT_MAX, because the runtime's _read and _write return an int. A 3 GiB
// request moves at most 2147483647 bytes and reports that shorter count.
unsigned clampCount(std::size_t count) {
    return count > static_cast<std::size_t>(INT_MAX) ? static_cast<unsigned>(INT_MAX)
                                                     : static_cast<unsigned>(count);
}

// The errno a POSIX system would give for the last Windows error.
int errnoFromLastError() {
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return EEXIST;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_HANDLE_EOF:
            // Reaching the end of the file is not a failure, so it gives 0 instead of an error
            // code.
            return 0;
        default:
            // Any error not listed above reads as a general I/O failure.
            return EIO;
    }
}

HANDLE handleOf(int fd) {
    // For a descriptor that is not open, the runtime gives INVALID_HANDLE_VALUE, and every caller
    // checks for that.
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

void fill(const struct _stat64& info, FileStatus& out) {
    out.regular = (info.st_mode & _S_IFMT) == _S_IFREG;
    out.folder = (info.st_mode & _S_IFMT) == _S_IFDIR;
    out.writable = (info.st_mode & _S_IWRITE) != 0;
    // Keeps only the permission bits; the file-type bits are already recorded in regular and
    // folder.
    out.mode = info.st_mode & 0777;
    out.size = static_cast<std::uint64_t>(info.st_size);
}

// Positional I/O through the file's handle; ReadFile and WriteFile take the offset with the
// call, so two threads at different offsets never race on a shared position.
std::int64_t transferAt(int fd, void* bytes, std::size_t count, std::uint64_t offset, bool write) {
    const HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED at{};
    // Splits the 64-bit offset into OVERLAPPED's two 32-bit halves: offset 0x100000010 gives
    // Offset 0x10 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    const BOOL ok = write ? WriteFile(handle, bytes, clampCount(count), &done, &at)
                          : ReadFile(handle, bytes, clampCount(count), &done, &at);
    if (!ok) {
        // A read at or past the end can fail with ERROR_HANDLE_EOF; this returns 0, as pread does
        // at the end of a file.
        if (!write && GetLastError() == ERROR_HANDLE_EOF) return 0;
        errno = errnoFromLastError();
        return -1;
    }
    return static_cast<std::int64_t>(done);
}

// Opened with every sharing mode, delete included, so that a file being written may be renamed
// over its target or removed while open, as on POSIX systems.
int openHandle(const PathChar* path, DWORD access, DWORD disposition, DWORD attributes,
               int crtFlags) {
    const HANDLE handle =
        CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    disposition, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoFromLastError();
        return -1;
    }
    // The new descriptor takes over the handle. If wrapping fails, the handle is closed here so it
    // does not leak, and errno reports too many open files.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), crtFlags);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

}  // namespace

std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

int open(const PathChar* path, int flags, int mode) {
    DWORD access = GENERIC_READ;
    if ((flags & _O_ACCMODE) == _O_WRONLY) access = GENERIC_WRITE;
    if ((flags & _O_ACCMODE) == _O_RDWR) access = GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    // O_CREAT|O_EXCL gives CREATE_NEW, which fails with EEXIST when the file is there.
    // O_CREAT|O_TRUNC gives CREATE_ALWAYS, O_CREAT alone gives OPEN_ALWAYS, and O_TRUNC alone
    // gives TRUNCATE_EXISTING.
    if ((flags & _O_CREAT) != 0) {
        if ((flags & _O_EXCL) != 0) {
            disposition = CREATE_NEW;
        } else {
            disposition = (flags & _O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
        }
    } else if ((flags & _O_TRUNC) != 0) {
        disposition = TRUNCATE_EXISTING;
    }
    // The owner's write bit picks the attribute: mode 0644 gives a normal file, 0444 a read-only
    // one.
    const DWORD attributes = (mode & 0200) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    // Only append and read-only reach the runtime descriptor; the creation flags have already been
    // used by CreateFileW.
    return openHandle(path, access, disposition, attributes, flags & (_O_APPEND | _O_RDONLY));
}

int openForReading(const std::filesystem::path& path) {
    const int fd =
        openHandle(path.c_str(), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _O_RDONLY);
    if (fd < 0 && errno == EACCES) {
        // Windows refuses to open a folder as a file, with "access denied".
        std::error_code ec;
        // Only a path that really is a folder turns EACCES into EISDIR; a genuine refusal keeps
        // EACCES.
        if (std::filesystem::is_directory(path, ec)) errno = EISDIR;
    }
    return fd;
}

std::FILE* openStream(const std::filesystem::path& path, const char* mode) {
    std::wstring wide;
    // Widens each char of an ASCII mode such as "rb" into the wide string that _wfopen needs.
    for (const char* c = mode; *c != 0; ++c) wide += static_cast<wchar_t>(*c);
    return ::_wfopen(path.c_str(), wide.c_str());
}

int close(int fd) {
    return ::_close(fd);
}

std::int64_t read(int fd, void* bytes, std::size_t count) {
    return ::_read(fd, bytes, clampCount(count));
}

std::int64_t write(int fd, const void* bytes, std::size_t count) {
    return ::_write(fd, bytes, clampCount(count));
}

std::int64_t readAt(int fd, void* bytes, std::size_t count, std::uint64_t offset) {
    return transferAt(fd, bytes, count, offset, false);
}

std::int64_t writeAt(int fd, const void* bytes, std::size_t count, std::uint64_t offset) {
    return transferAt(fd, const_cast<void*>(bytes), count, offset, true);
}

std::int64_t position(int fd) {
    return ::_lseeki64(fd, 0, SEEK_CUR);
}

int truncate(int fd, std::int64_t length) {
    // _chsize_s returns its error code instead of setting errno, so the code is copied into errno
    // to keep the -1 convention.
    const errno_t reason = ::_chsize_s(fd, length);
    if (reason == 0) return 0;
    errno = reason;
    return -1;
}

int fsync(int fd) {
    const HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    if (FlushFileBuffers(handle)) return 0;
    errno = errnoFromLastError();
    return -1;
}

int reserve(int fd, std::int64_t offset, std::int64_t length) {
    // Lengthening the file takes its room from the disk; a file long enough already keeps its
    // length, as with posix_fallocate.
    const std::int64_t end = offset + length;
    const std::int64_t size = ::_filelengthi64(fd);
    if (size < 0) return errno;
    if (size >= end) return 0;
    return ::_chsize_s(fd, end);
}

void startWriteBack(int, std::int64_t, std::int64_t) {
    // Windows has no call that starts a write-back without waiting for it.
}

int rename(const PathChar* from, const PathChar* to) {
    // MOVEFILE_REPLACE_EXISTING lets the rename go over an existing target, and
    // MOVEFILE_WRITE_THROUGH returns only once the move has reached the disk.
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    errno = errnoFromLastError();
    return -1;
}

int unlink(const PathChar* path) {
    if (::_wunlink(path) == 0) return 0;
    // POSIX lets the folder decide whether a file goes; Windows also refuses a read-only file.
    const DWORD attributes = GetFileAttributesW(path);
    // Retries only a refused delete of a read-only file; every other failure returns with the
    // errno from _wunlink.
    if (errno != EACCES || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_READONLY) == 0)
        return -1;
    if (!SetFileAttributesW(path, attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
        errno = EACCES;
        return -1;
    }
    // If the second attempt fails, the read-only attribute is put back, and errno from that
    // failure is kept across SetFileAttributesW.
    if (::_wunlink(path) == 0) return 0;
    const int reason = errno;
    SetFileAttributesW(path, attributes);
    errno = reason;
    return -1;
}

// Accepts any mode and reports success without changing anything.
int setMode(int, unsigned) {
    return 0;
}

int processId() {
    return ::_getpid();
}

int createUnnamedFile(const std::filesystem::path& folder, std::string_view prefix) {
    // The atomic counter keeps threads in one process from building the same name, and the process
    // id keeps processes apart. Only EEXIST leads to another try, up to 100 tries, and any other
    // failure returns at once.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = std::string(prefix) + std::to_string(processId()) + "_" +
                                 std::to_string(counter++) + "_" +
                                 std::to_string(GetTickCount64() & 0xffff);
        // Removed by the system when the last handle closes, also after a crash.
        const int fd = openHandle((folder / name).c_str(), GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, 0);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool status(const std::filesystem::path& path, FileStatus& out) {
    struct _stat64 info {};
    if (::_wstat64(path.c_str(), &info) != 0) return false;
    fill(info, out);
    return true;
}

bool status(int fd, FileStatus& out) {
    struct _stat64 info {};
    if (::_fstat64(fd, &info) != 0) return false;
    fill(info, out);
    return true;
}

bool mayWrite(const std::filesystem::path& path) {
    // Access mode 2 asks whether writing is allowed; on Windows this follows the read-only
    // attribute.
    return ::_waccess(path.c_str(), 2) == 0;
}

namespace {

// A byte far past any data: Windows' locks are mandatory, and one on the data would block reads
// of a journal that another process only looks at.
OVERLAPPED holdRange() {
    OVERLAPPED range{};
    range.Offset = 0xFFFFFFFEu;
    range.OffsetHigh = 0x7FFFFFFFu;
    return range;
}

}  // namespace

bool holdExclusively(int fd) {
    const HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED range = holdRange();
    // Does not wait: it returns false at once if another handle already holds the byte.
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &range) != 0;
}

// Probes with a shared lock on the same byte, which fails only while some handle holds the
// exclusive one. Windows locks belong to handles, so this process's own lock on another descriptor
// also reads as held. A file that cannot be opened reads as not held.
bool heldElsewhere(const std::filesystem::path& path) {
    const int fd = openForReading(path);
    if (fd < 0) return false;
    const HANDLE handle = handleOf(fd);
    OVERLAPPED range = holdRange();
    const bool got = LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range) != 0;
    if (got) {
        // Builds a fresh OVERLAPPED for the unlock, naming the same byte.
        range = holdRange();
        UnlockFileEx(handle, 0, 1, 0, &range);
    }
    ::_close(fd);
    return !got;
}

std::filesystem::path userDataFolder() {
    if (const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA"); local != nullptr && local[0] != 0) {
        return std::filesystem::path(local);
    }
    std::error_code ec;
    // If even the temp folder cannot be found, ec is set and the path comes back empty.
    return std::filesystem::temp_directory_path(ec);
}

}  // namespace quor::os
