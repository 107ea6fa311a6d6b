#pragma once
// A temporary file that holds what a recording moves out of memory. It has no name in the file
// system (or loses it right after creation), so the system removes it when the descriptor is
// closed: on destruction, on normal exit, and also when the program is killed.
//
// Not thread-safe for writes; reads (pread) may run on any thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quor {

class SpillFile {
  public:
    // The file is created in `directory` (the system's temporary directory when empty) on the
    // first write.
    explicit SpillFile(std::filesystem::path directory = {});
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Writes all `size` bytes at `offset`; false (and error()) when the file cannot be created or
    // the bytes cannot all be written, for example on a full disk.
    bool write(std::uint64_t offset, const void* data, std::size_t size);
    // Reads all `size` bytes at `offset`; false when they are not there.
    bool read(std::uint64_t offset, void* data, std::size_t size) const;

    // Closes and forgets the file; the next write creates a new one.
    void reset();

    // Why the last write failed, "" otherwise.
    const std::string& error() const { return error_; }

    // Tests: every spill file of the process fails its writes with "no space left" once this many
    // bytes in all have been written from now on; nothing resets the limit.
    static void failWritesAfterForTesting(std::optional<std::uint64_t> bytes);

  private:
    bool open();

    std::filesystem::path directory_;
    int fd_ = -1;
    std::string error_;
};

}  // namespace quor
