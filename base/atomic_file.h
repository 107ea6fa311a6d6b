#pragma once
// The one way every file the program writes reaches the disk (project files, program files,
// waveform data files, CSV exports): never a half-written file, never a silently replaced
// read-only file.
//
// The new content goes to a temporary file beside the target, is flushed to disk and renamed
// over the target (a symbolic link is followed, so the file it points to is replaced; an existing
// target keeps its permission bits). An existing target that is read-only is refused, as an
// editor would.
//
// When the folder does not let a temporary file be made but the existing target itself may be
// written, the target is rewritten in place. The content is then gathered in an unnamed file in
// the system's temporary folder first, and the old bytes are touched only in commit(), once room
// for the whole new content is reserved in the target: a full disk, a failed write or an
// abandoned writer leave the target as it was. The target is then cut to the new length, and
// success is reported only once every byte is flushed. Only a device error during that last copy
// can leave the target damaged, and the reason then says so.
//
// On failure `error` receives the reason (the system's error text) and the temporary file is
// removed. It stays open until it has been renamed, so the file system cannot be remounted
// read-only before; should the folder's permissions be taken away in the meantime so that it
// cannot be removed, it is emptied and the reason names it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/os_file.h"

namespace quor {

// The system calls the writer makes. Tests replace some of them to inject faults that cannot be
// produced otherwise (a full disk, or a folder that refuses even root). A call left empty is the
// real one.
struct FileSystemCalls {
    std::function<int(const os::PathChar* path, int flags, int mode)> open;
    std::function<std::int64_t(int fd, const void* bytes, std::size_t count)> write;
    std::function<int(int fd)> fsync;
    // As posix_fallocate: 0, or the error number.
    std::function<int(int fd, std::int64_t offset, std::int64_t length)> reserve;
    std::function<int(const os::PathChar* from, const os::PathChar* to)> rename;
    std::function<int(const os::PathChar* path)> unlink;
    // The real system calls.
    static const FileSystemCalls& system();
};

class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(std::filesystem::path target,
                              const FileSystemCalls& calls = FileSystemCalls::system());
    ~AtomicFileWriter();  // abandons an uncommitted write: the target stays as it was
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Prepares the write; false with the reason when the target cannot be written.
    bool open(std::string& error);
    // Appends bytes (the caller may call it many times); false on the first failure.
    bool write(std::string_view bytes, std::string& error);
    // Flushes and puts the content in place; true only when all of it reached the disk.
    bool commit(std::string& error);
    // True after open() when the content goes into the target in place.
    bool inPlace() const { return inPlace_; }

  private:
    bool openInPlace(std::string& error);
    bool commitInPlace(std::string& error);
    bool copyStagedIntoTarget(std::string& error);
    // Closes what is open and removes the temporary file; returns what could not be removed, as
    // words to add to a reason ("" when nothing is left).
    std::string abandon();
    bool fail(const std::string& what, int errorNumber, std::string& error);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    FileSystemCalls calls_;
    int fd_ = -1;        // the temporary file; in place, the unnamed file that gathers the content
    int targetFd_ = -1;  // in place: the target
    bool inPlace_ = false;
    bool failed_ = false;
    std::int64_t written_ = 0;
    std::int64_t handedToDisk_ = 0;
    unsigned keepMode_ = 0;
    bool hasKeepMode_ = false;
};

// The whole content in one go.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string& error,
                         const FileSystemCalls& calls = FileSystemCalls::system());

}  // namespace quor
