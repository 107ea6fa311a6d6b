#pragma once
// The one way every file the program writes reaches the disk (project files, program files,
// waveform data files): never a half-written file, never a silently replaced read-only file.
//
// The new content goes to a temporary file beside the target, is flushed to disk and renamed
// over the target (a symbolic link is followed, so the file it points to is replaced; an existing
// target keeps its permission bits). When the folder does not let a temporary file be made but
// the existing target itself may be written, the content is written into the target in place
// instead; then success is reported only once every byte is written and flushed. An existing
// target that is read-only is refused, as an editor would. On failure the temporary file is
// removed, `error` receives the reason (the system's error text) and the target is left as it
// was, except after a failed in-place write, which the reason says.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quor {

// The system calls the writer makes. Tests replace some of them to inject faults that cannot be
// produced otherwise (a full disk, or a folder that refuses even root).
struct FileSystemCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* bytes, std::size_t count)> write;
    std::function<int(int fd)> fsync;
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
    void abandon();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    const FileSystemCalls& calls_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool failed_ = false;
    off_t written_ = 0;
    off_t handedToDisk_ = 0;
    mode_t keepMode_ = 0;
    bool hasKeepMode_ = false;
};

// The whole content in one go.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string& error,
                         const FileSystemCalls& calls = FileSystemCalls::system());

}  // namespace quor
