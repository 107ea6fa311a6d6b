#include "base/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace quor {

namespace {

// Written bytes are handed to the disk in pieces of this size.
constexpr std::int64_t diskHandOverBytes = 8 * 1024 * 1024;
// A write in place copies the gathered content into the target in pieces of this size.
constexpr std::size_t copyPieceBytes = 1024 * 1024;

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

FileSystemCalls withRealCallsWhereEmpty(const FileSystemCalls& given) {
    const FileSystemCalls& real = FileSystemCalls::system();
    FileSystemCalls calls = given;
    if (!calls.open) calls.open = real.open;
    if (!calls.write) calls.write = real.write;
    if (!calls.fsync) calls.fsync = real.fsync;
    if (!calls.reserve) calls.reserve = real.reserve;
    if (!calls.rename) calls.rename = real.rename;
    if (!calls.unlink) calls.unlink = real.unlink;
    return calls;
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
        name += ".tmp" + std::to_string(os::processId()) + "_" + std::to_string(counter++);
        tempPath = folder.empty() ? std::filesystem::path(name) : folder / name;
        const int fd = calls.open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    tempPath.clear();
    return -1;
}

// A file without a name in the system's temporary folder, gone once closed, to gather the content
// of a write in place until it can all be put in at once.
int createUnnamedFile() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) {
        errno = ec.value();
        return -1;
    }
    return os::createUnnamedFile(folder, "quor-in-place-");
}

// Folders that refuse a new file, while the file in them may still be writable.
bool folderRefusesNewFiles(int errorNumber) {
    return errorNumber == EACCES || errorNumber == EPERM;
}

// Writes all of `bytes`, retrying short writes; false with errno set on failure.
bool writeAll(const FileSystemCalls& calls, int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const std::int64_t n = calls.write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

const FileSystemCalls& FileSystemCalls::system() {
    static const FileSystemCalls calls{
        os::open, os::write, os::fsync, os::reserve, os::rename, os::unlink,
    };
    return calls;
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, const FileSystemCalls& calls)
    : target_(resolveTarget(target)), calls_(withRealCallsWhereEmpty(calls)) {}

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

std::string AtomicFileWriter::abandon() {
    std::string leftBehind;
    if (!temporary_.empty()) {
        if (calls_.unlink(temporary_.c_str()) != 0 && errno != ENOENT) {
            // The folder was closed after the temporary file was made: at least give its room
            // back, which needs only the file itself.
            const bool emptied = fd_ >= 0 && os::truncate(fd_, 0) == 0;
            leftBehind = " (the temporary file \"" + temporary_.string() + "\" is left behind";
            leftBehind += emptied ? ", empty)" : ")";
        }
        temporary_.clear();
    }
    if (fd_ >= 0) os::close(fd_);
    fd_ = -1;
    if (targetFd_ >= 0) os::close(targetFd_);
    targetFd_ = -1;
    return leftBehind;
}

bool AtomicFileWriter::fail(const std::string& what, int errorNumber, std::string& error) {
    failed_ = true;
    const std::string leftBehind = abandon();
    error = systemError(what, errorNumber) + leftBehind;
    return false;
}

bool AtomicFileWriter::open(std::string& error) {
    os::FileStatus existing;
    const bool exists = os::status(target_, existing);
    if (exists) {
        if (!existing.regular) {
            error = existing.folder ? systemError("cannot replace the file", EISDIR)
                                    : "cannot replace the file: not a regular file";
            return false;
        }
        // The rename would only need the folder; a read-only file is the user's choice to keep.
        // The mode bits are asked too, since access() grants everything to root.
        if (!existing.writable || !os::mayWrite(target_)) {
            error = "the file is read-only";
            return false;
        }
        keepMode_ = existing.mode;
        hasKeepMode_ = true;
    }

    fd_ = createTemporary(calls_, target_, temporary_);
    if (fd_ < 0) {
        const int folderError = errno;
        if (!exists || !folderRefusesNewFiles(folderError)) {
            error = systemError("cannot create a temporary file in the target folder", folderError);
            return false;
        }
        return openInPlace(error);
    }
    if (hasKeepMode_ && os::setMode(fd_, keepMode_) != 0) {
        return fail("cannot copy the file's permissions", errno, error);
    }
    return true;
}

// The folder is closed to new files but the file itself may be written.
bool AtomicFileWriter::openInPlace(std::string& error) {
    // Read access too where the file allows it: reserving room on a file system without
    // fallocate reads each block before filling it.
    targetFd_ = calls_.open(target_.c_str(), O_RDWR, 0);
    if (targetFd_ < 0 && errno == EACCES) {
        targetFd_ = calls_.open(target_.c_str(), O_WRONLY, 0);
    }
    if (targetFd_ < 0) return fail("cannot write the file", errno, error);
    fd_ = createUnnamedFile();
    if (fd_ < 0) {
        return fail("cannot write the file in place: no temporary file to gather it in", errno,
                    error);
    }
    inPlace_ = true;
    return true;
}

bool AtomicFileWriter::write(std::string_view bytes, std::string& error) {
    if (fd_ < 0 || failed_) {
        error = "cannot write the file";
        return false;
    }
    if (!writeAll(calls_, fd_, bytes.data(), bytes.size())) {
        return fail(inPlace_ ? "cannot gather the file in the temporary folder for a write in place"
                             : "cannot write the file",
                    errno, error);
    }
    written_ += static_cast<std::int64_t>(bytes.size());
    // A large file starts on its way to the disk while the rest is still being made, so the
    // flush at the end waits only for the last piece. Only a hint: commit() checks the flush.
    if (written_ - handedToDisk_ >= diskHandOverBytes) {
        os::startWriteBack(fd_, handedToDisk_, written_ - handedToDisk_);
        handedToDisk_ = written_;
    }
    return true;
}

bool AtomicFileWriter::commit(std::string& error) {
    if (fd_ < 0 || failed_) {
        if (error.empty()) error = "cannot write the file";
        return false;
    }
    if (inPlace_) return commitInPlace(error);
    if (calls_.fsync(fd_) != 0) return fail("cannot flush the file to disk", errno, error);
    if (calls_.rename(temporary_.c_str(), target_.c_str()) != 0) {
        return fail("cannot replace the file", errno, error);
    }
    temporary_.clear();
    // Closed only now: while a file is open for writing, its file system cannot be remounted
    // read-only, which would strand the temporary file. Its bytes are on disk already, so the
    // close cannot lose any.
    os::close(fd_);
    fd_ = -1;
    return true;
}

bool AtomicFileWriter::commitInPlace(std::string& error) {
    os::FileStatus before;
    if (!os::status(targetFd_, before)) return fail("cannot write the file", errno, error);
    if (written_ > 0) {
        if (const int reason = calls_.reserve(targetFd_, 0, written_); reason != 0) {
            // Nothing of the old content is touched yet; only a reservation that failed half way
            // may have lengthened the file.
            os::FileStatus after;
            const bool lengthKept =
                os::status(targetFd_, after) &&
                (after.size == before.size ||
                 os::truncate(targetFd_, static_cast<std::int64_t>(before.size)) == 0);
            return fail(lengthKept ? "cannot write the file in place"
                                   : "cannot write the file in place (now longer)",
                        reason, error);
        }
    }
    if (!copyStagedIntoTarget(error)) return false;
    if (os::truncate(targetFd_, written_) != 0) {
        return fail("cannot shorten the file (written in place, now incomplete)", errno, error);
    }
    if (calls_.fsync(targetFd_) != 0) {
        return fail("cannot flush the file to disk (written in place)", errno, error);
    }
    abandon();
    return true;
}

bool AtomicFileWriter::copyStagedIntoTarget(std::string& error) {
    const auto pieceBytes = static_cast<std::int64_t>(copyPieceBytes);
    std::string piece(static_cast<std::size_t>(std::min(written_, pieceBytes)), '\0');
    for (std::int64_t offset = 0; offset < written_;) {
        const auto count = static_cast<std::size_t>(std::min(written_ - offset, pieceBytes));
        const std::int64_t got =
            os::readAt(fd_, piece.data(), count, static_cast<std::uint64_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || !writeAll(calls_, targetFd_, piece.data(), static_cast<std::size_t>(got))) {
            const int reason = got == 0 ? EIO : errno;
            const bool touched = os::position(targetFd_) != 0;
            return fail(touched ? "cannot write the file (written in place, now incomplete)"
                                : "cannot write the file",
                        reason, error);
        }
        offset += got;
    }
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string& error, const FileSystemCalls& calls) {
    AtomicFileWriter writer(path, calls);
    return writer.open(error) && writer.write(bytes, error) && writer.commit(error);
}

}  // namespace quor
