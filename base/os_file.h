#pragma once
// The few file calls whose form differs between POSIX systems and Windows, behind one set of
// names. Descriptors are the C runtime's on both (open, read, write, close); paths are the
// system's native characters (UTF-16 on Windows), so a folder named in any script is reached
// as it is and never through a narrow code page. Failures set errno, as the POSIX calls do.
//
// Files are always opened in binary mode and not inherited by child processes.
#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace quor::os {

using PathChar = std::filesystem::path::value_type;

// A path given as UTF-8 text (a command line word, a name built from a std::string path). On
// Windows a narrow path would otherwise be read in the 8-bit code page.
std::filesystem::path pathFromUtf8(std::string_view text);

int open(const PathChar* path, int flags, int mode);
// A file for reading that never blocks at open nor becomes a controlling terminal. A folder
// either fails with EISDIR (Windows) or opens and says so in its status (POSIX).
int openForReading(const std::filesystem::path& path);
int close(int fd);
// A C stream on the file, as fopen (mode "wb", "rb", ...).
std::FILE* openStream(const std::filesystem::path& path, const char* mode);
// Short reads and writes as the system gives them; count above INT_MAX is cut.
std::int64_t read(int fd, void* bytes, std::size_t count);
std::int64_t write(int fd, const void* bytes, std::size_t count);
// At an offset, leaving the descriptor's position where the system puts it.
std::int64_t readAt(int fd, void* bytes, std::size_t count, std::uint64_t offset);
std::int64_t writeAt(int fd, const void* bytes, std::size_t count, std::uint64_t offset);
std::int64_t position(int fd);
int truncate(int fd, std::int64_t length);
// Flushes the file's bytes to the device.
int fsync(int fd);
// Room for [offset, offset + length) on disk; 0 or the error number (as posix_fallocate).
int reserve(int fd, std::int64_t offset, std::int64_t length);
// Starts writing the range back without waiting; only a hint, nothing to check.
void startWriteBack(int fd, std::int64_t offset, std::int64_t length);
// Replaces `to` when it exists, as POSIX rename does.
int rename(const PathChar* from, const PathChar* to);
int unlink(const PathChar* path);
// Gives the file the permission bits `mode`; on Windows only write permission exists and a
// file being written keeps it, so there is nothing to copy.
int setMode(int fd, unsigned mode);
int processId();

// An exclusive hold on an open file for as long as it is open, so that another process can tell
// the file is in use (lockedElsewhere); reading and writing the file are not hindered. False
// when another descriptor holds it.
bool holdExclusively(int fd);
// Whether a descriptor other than the caller's own holds the file (see holdExclusively).
bool heldElsewhere(const std::filesystem::path& path);

// The user's folder for data the program keeps: $XDG_DATA_HOME or ~/.local/share on POSIX
// systems, %LOCALAPPDATA% on Windows; the temporary folder when none is known.
std::filesystem::path userDataFolder();

// A file in `folder` for reading and writing that is gone once closed: unnamed where the system
// has such files, otherwise named `prefix` and some letters and removed at once (POSIX) or when
// closed (Windows).
int createUnnamedFile(const std::filesystem::path& folder, std::string_view prefix);

struct FileStatus {
    bool regular = false;
    bool folder = false;
    bool writable = false;  // the permission bits (or on Windows the read-only flag) allow writes
    std::uint64_t size = 0;
    unsigned mode = 0;  // the permission bits
};
// False with errno when the path cannot be asked about (a missing file: ENOENT).
bool status(const std::filesystem::path& path, FileStatus& out);
bool status(int fd, FileStatus& out);
// True when the current user may write the file (root on POSIX may write anything).
bool mayWrite(const std::filesystem::path& path);

}  // namespace quor::os
