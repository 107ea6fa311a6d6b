/*
 * Reads and writes a whole range at an offset, retrying interrupted and short transfers. An
 * optional byte budget makes writes fail as on a full disk. The budget is taken under a mutex, so
 * writers on several threads share one count.
 */
#include "recording/positional_io.h"

#include <algorithm>
#include <cerrno>

#include "base/os_file.h"

namespace quor {

void InjectedWriteFault::failAfter(std::optional<std::uint64_t> bytes) {
    std::lock_guard lock(mutex_);
    bytesLeft_ = bytes;
}

// Armed with 100 bytes left, a write of 150 is allowed 100 and leaves 0; later writes are allowed
// nothing.
std::size_t InjectedWriteFault::allowed(std::size_t size) {
    std::lock_guard lock(mutex_);
    if (!bytesLeft_) return size;
    const auto allowed = static_cast<std::size_t>(std::min<std::uint64_t>(size, *bytesLeft_));
    *bytesLeft_ -= allowed;
    return allowed;
}

bool readFullyAt(int fd, void* out, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(out);
    while (size > 0) {
        const std::int64_t n = os::readAt(fd, bytes, size, offset);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 is end of file: the bytes are not there.
        if (n <= 0) return false;
        bytes += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFullyAt(int fd, const void* data, std::size_t size, std::uint64_t offset,
                  InjectedWriteFault& fault) {
    const auto* bytes = static_cast<const char*>(data);
    const std::size_t allowed = fault.allowed(size);
    std::size_t written = 0;
    while (written < size) {
        // The budget is spent: report ENOSPC once the allowed bytes are written, as a full disk
        // would.
        if (written >= allowed) {
            errno = ENOSPC;
            return false;
        }
        const std::int64_t n =
            os::writeAt(fd, bytes + written, allowed - written, offset + written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace quor
