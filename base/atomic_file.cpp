#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace quor {

namespace {

// Written bytes are handed to the disk in pieces of this size.
constexpr off_t diskHandOverBytes = 8 * 1024 * 1024;

std::string systemError(const std::string& what, int errorNumber) {
    return what + ": " + std::generic_category().message(errorNumber);
}

// Resolves a symbolic link chain so the rename replaces the file, not the link.
std::filesystem::path resolveTarget(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : resolved;
}

// Opens a fresh temporary file next to the target; O_EXCL with a per-process counter keeps two
// saves from ever sharing one.
int createTemporary(const FileSystemCalls& calls, const std::filesystem::path& target,
                    std::filesystem::path& tempPath) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        name += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        tempPath = folder.empty() ? std::filesystem::path(name) : folder / name;
        const int fd = calls.open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    tempPath.clear();
    return -1;
}

// Folders that refuse a new file, while the file in them may still be writable.
bool folderRefusesNewFiles(int errorNumber) {
    return errorNumber == EACCES || errorNumber == EPERM;
}

}  // namespace

const FileSystemCalls& FileSystemCalls::system() {
    static const FileSystemCalls calls{
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        [](int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); },
        [](int fd) { return ::fsync(fd); },
    };
    return calls;
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, const FileSystemCalls& calls)
    : target_(resolveTarget(target)), calls_(calls) {}

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

void AtomicFileWriter::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool AtomicFileWriter::open(std::string& error) {
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            error = S_ISDIR(existing.st_mode) ? systemError("cannot replace the file", EISDIR)
                                              : "cannot replace the file: not a regular file";
            return false;
        }
        // The rename would only need the folder; a read-only file is the user's choice to keep.
        // The mode bits are asked too, since access() grants everything to root.
        if ((existing.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) {
            error = "the file is read-only";
            return false;
        }
        keepMode_ = existing.st_mode & 07777;
        hasKeepMode_ = true;
    }

    fd_ = createTemporary(calls_, target_, temporary_);
    if (fd_ < 0) {
        const int folderError = errno;
        if (!exists || !folderRefusesNewFiles(folderError)) {
            error = systemError("cannot create a temporary file in the target folder", folderError);
            return false;
        }
        // The folder is closed to new files but the file itself may be written: write it in
        // place. Truncation waits until the end, so a failure leaves no shorter file.
        fd_ = calls_.open(target_.c_str(), O_WRONLY | O_CLOEXEC, 0);
        if (fd_ < 0) {
            error = systemError("cannot write the file", errno);
            return false;
        }
        inPlace_ = true;
        return true;
    }
    if (hasKeepMode_ && ::fchmod(fd_, keepMode_) != 0) {
        error = systemError("cannot copy the file's permissions", errno);
        abandon();
        return false;
    }
    return true;
}

bool AtomicFileWriter::write(std::string_view bytes, std::string& error) {
    if (fd_ < 0 || failed_) {
        error = "cannot write the file";
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = calls_.write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            const int reason = n == 0 ? EIO : errno;
            error =
                systemError(inPlace_ ? "cannot write the file (written in place, now incomplete)"
                                     : "cannot write the file",
                            reason);
            abandon();
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        written_ += n;
    }
    // A large file starts on its way to the disk while the rest is still being made, so the
    // flush at the end waits only for the last piece. Only a hint: commit() checks the flush.
    if (written_ - handedToDisk_ >= diskHandOverBytes) {
        ::sync_file_range(fd_, handedToDisk_, written_ - handedToDisk_, SYNC_FILE_RANGE_WRITE);
        handedToDisk_ = written_;
    }
    return true;
}

bool AtomicFileWriter::commit(std::string& error) {
    if (fd_ < 0 || failed_) {
        if (error.empty()) error = "cannot write the file";
        return false;
    }
    auto fail = [&](const char* what) {
        const int reason = errno;
        failed_ = true;
        abandon();
        error = systemError(what, reason);
        return false;
    };
    if (inPlace_ && ::ftruncate(fd_, written_) != 0) return fail("cannot shorten the file");
    if (calls_.fsync(fd_) != 0) return fail("cannot flush the file to disk");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail("cannot close the file");
    if (!inPlace_) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            return fail("cannot replace the file");
        }
        temporary_.clear();
    }
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string& error, const FileSystemCalls& calls) {
    AtomicFileWriter writer(path, calls);
    return writer.open(error) && writer.write(bytes, error) && writer.commit(error);
}

}  // namespace quor
