#include "recording/spill_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/os_file.h"

namespace quor {

namespace {

std::mutex faultMutex;
std::optional<std::uint64_t> writesLeftBeforeFault;

// Bytes this write may put on disk before the injected fault hits: `size` when no fault is armed.
std::size_t allowedByFault(std::size_t size) {
    std::lock_guard lock(faultMutex);
    if (!writesLeftBeforeFault) return size;
    const std::size_t allowed =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, *writesLeftBeforeFault));
    *writesLeftBeforeFault -= allowed;
    return allowed;
}

}  // namespace

void SpillFile::failWritesAfterForTesting(std::optional<std::uint64_t> bytes) {
    std::lock_guard lock(faultMutex);
    writesLeftBeforeFault = bytes;
}

SpillFile::SpillFile(std::filesystem::path directory) : directory_(std::move(directory)) {}

SpillFile::~SpillFile() {
    reset();
}

void SpillFile::reset() {
    if (fd_ >= 0) os::close(fd_);
    fd_ = -1;
    error_.clear();
}

bool SpillFile::open() {
    std::error_code ec;
    std::filesystem::path dir = directory_;
    if (dir.empty()) dir = std::filesystem::temp_directory_path(ec);
    if (ec) {
        error_ = "no temporary directory: " + ec.message();
        return false;
    }
    fd_ = os::createUnnamedFile(dir, "quor-recording-");
    if (fd_ < 0) {
        error_ =
            "cannot create a temporary file in \"" + dir.string() + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool SpillFile::write(std::uint64_t offset, const void* data, std::size_t size) {
    if (fd_ < 0 && !open()) return false;
    const auto* bytes = static_cast<const char*>(data);
    const std::size_t allowed = allowedByFault(size);
    std::size_t written = 0;
    while (written < size) {
        std::int64_t n = 0;
        if (written < allowed) {
            n = os::writeAt(fd_, bytes + written, allowed - written, offset + written);
        } else {
            errno = ENOSPC;
            n = -1;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = std::string("cannot write the temporary file: ") +
                     std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool SpillFile::read(std::uint64_t offset, void* data, std::size_t size) const {
    if (fd_ < 0) return size == 0;
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const std::int64_t n = os::readAt(fd_, bytes, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace quor
