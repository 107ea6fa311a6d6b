/*
 * Holds one lazily created unnamed temporary file for each SpillFile, written and read whole at an
 * offset. The first write creates the file, and reset() closes it so the next write makes a new
 * one. error_ keeps the reason of the last failed create or write.
 */
#include "recording/spill_file.h"

#include <cerrno>
#include <cstring>

#include "base/os_file.h"
#include "recording/positional_io.h"

namespace quor {

namespace {

// One budget for all spill files of the process, so the test limit counts their writes together.
InjectedWriteFault writeFault;

}  // namespace

void SpillFile::failWritesAfterForTesting(std::optional<std::uint64_t> bytes) {
    writeFault.failAfter(bytes);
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
    if (writeFullyAt(fd_, data, size, offset, writeFault)) return true;
    error_ = std::string("cannot write the temporary file: ") + std::strerror(errno);
    return false;
}

bool SpillFile::read(std::uint64_t offset, void* data, std::size_t size) const {
    // With no file yet, only an empty read succeeds.
    if (fd_ < 0) return size == 0;
    return readFullyAt(fd_, data, size, offset);
}

}  // namespace quor
