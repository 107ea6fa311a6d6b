#pragma once
// Whole reads and writes at an offset of the recording's own files (the spill, the journal), and
// the full disk that tests inject into their writes.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace quor {

// A budget of bytes after which writes fail as on a full disk; unarmed, it lets everything pass.
class InjectedWriteFault {
  public:
    void failAfter(std::optional<std::uint64_t> bytes);
    // Bytes of a write of `size` that may reach the disk; takes them from the budget.
    std::size_t allowed(std::size_t size);

  private:
    std::mutex mutex_;
    std::optional<std::uint64_t> bytesLeft_;
};

// All `size` bytes at `offset`; false when they are not there or the read failed.
bool readFullyAt(int fd, void* out, std::size_t size, std::uint64_t offset);
// All `size` bytes at `offset`; false with errno set (ENOSPC where `fault` stops the write).
bool writeFullyAt(int fd, const void* data, std::size_t size, std::uint64_t offset,
                  InjectedWriteFault& fault);

}  // namespace quor
