/*
 * Replaces a file through a hidden sibling file. The link is resolved, a new file is opened
 * exclusively beside the target, given the old file's permission bits, written in full, synced,
 * closed and renamed over the target. Any failure after creation unlinks the new file and returns
 * the system's error text, leaving the target untouched.
 */
#include "registers/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace quor::registers {

namespace {

std::string systemError(const std::string& what, int errorNumber) {
    return what + ": " + std::generic_category().message(errorNumber);
}

// Resolves a symbolic link chain so the rename replaces the file, not the link.
std::filesystem::path resolveTarget(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    // If resolving fails, the link path itself is the rename target, so the link is replaced
    // rather than the file behind it.
    return ec ? path : resolved;
}

// Opens a fresh temporary file next to the target; O_EXCL with a per-process counter keeps two
// saves from ever sharing one.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& tempPath,
                    int& errorNumber) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = target.parent_path();
    // Up to 100 names are tried. Only a name clash (EEXIST) leads to another try; any other error
    // ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        // Target "a.cfg" in process 42 with counter 3 gives ".a.cfg.tmp42_3". It lies in the same
        // folder, so the final rename stays within one file system.
        name += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        tempPath = folder.empty() ? std::filesystem::path(name) : folder / name;
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    errorNumber = errno;
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried. A short write loops on the bytes still left.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write of zero bytes sets EIO so the caller's error text still has a cause.
            if (written == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string& error) {
    const std::filesystem::path target = resolveTarget(path);
    std::filesystem::path tempPath;
    int errorNumber = 0;
    const int fd = createTemporary(target, tempPath, errorNumber);
    if (fd < 0) {
        error = systemError("cannot create a temporary file in the target folder", errorNumber);
        return false;
    }

    // Whatever goes wrong from here on, the temporary file goes and the target stays.
    auto abandon = [&](const char* what, int savedErrno) {
        ::unlink(tempPath.c_str());
        error = systemError(what, savedErrno);
        return false;
    };

    const char* failure = nullptr;
    // Permissions are copied only from an existing regular file. A missing target keeps the mode
    // open gave the new file: 0666 less the umask.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(fd, existing.st_mode & 07777) != 0) {
        failure = "cannot copy the file's permissions";
    } else if (!writeAll(fd, bytes)) {
        failure = "cannot write the file";
    } else if (::fsync(fd) != 0) {
        failure = "cannot flush the file to disk";
    }
    if (failure != nullptr) {
        // errno is saved first because close may overwrite it.
        const int saved = errno;
        ::close(fd);
        return abandon(failure, saved);
    }
    if (::close(fd) != 0) return abandon("cannot close the file", errno);
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        return abandon("cannot replace the file", errno);
    }
    return true;
}

}  // namespace quor::registers
