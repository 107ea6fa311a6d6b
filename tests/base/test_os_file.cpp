// The file calls that differ between POSIX systems and Windows, as the writer and the readers
// rely on them: on Windows these run under Wine in a folder with a Chinese name.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/atomic_file.h"
#include "base/os_file.h"
#include "base/regular_file_reader.h"
#include "tests/support/temp_dir.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::string bytes;
    EXPECT_TRUE(readSmallFile(path, 1 << 20, bytes).ok()) << path;
    return bytes;
}

TEST(OsFile, UnnamedFileReadsBackAtOffsetsAndLeavesNothingOnceClosed) {
    TempDir dir;
    const int fd = os::createUnnamedFile(dir.path(), "quor-recording-");
    ASSERT_GE(fd, 0) << errno;
    // Written out of order and past the end, as the recording's spill file is.
    ASSERT_EQ(os::writeAt(fd, "world", 5, 6), 5);
    ASSERT_EQ(os::writeAt(fd, "hello ", 6, 0), 6);
    char back[12] = {};
    ASSERT_EQ(os::readAt(fd, back, 11, 0), 11);
    EXPECT_EQ(std::string(back), "hello world");
    EXPECT_EQ(os::readAt(fd, back, 4, 11), 0) << "the end reads as nothing, not as an error";
    EXPECT_EQ(lastingEntries(dir.path()), 0u);
    os::close(fd);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Names outside the 8-bit code page (a Chinese user folder) and line ends as written: the
// writer and the reader reach the same file and change no byte.
TEST(OsFile, NamesInAnyScriptAndBytesAsTheyAre) {
    TempDir dir;
    const fs::path target = dir.path() / fs::path(u8"触摸-报告.txt");
    const std::string bytes = "a\r\nb\nc\r";
    std::string error;
    ASSERT_TRUE(writeFileAtomically(target, bytes, error)) << error;
    EXPECT_EQ(contents(target), bytes);
    ASSERT_TRUE(writeFileAtomically(target, "new", error)) << error;  // replaces it
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(lastingEntries(dir.path()), 1u);
    EXPECT_EQ(os::pathFromUtf8(target.string()), target);

    os::FileStatus status;
    ASSERT_TRUE(os::status(target, status));
    EXPECT_TRUE(status.regular);
    EXPECT_EQ(status.size, 3u);
}

TEST(OsFile, FoldersAndMissingFilesAreToldApart) {
    TempDir dir;
    std::string bytes;
    EXPECT_EQ(readSmallFile(dir.path(), 100, bytes).failure, ReadFailure::folder);
    EXPECT_EQ(readSmallFile(dir.path() / "missing", 100, bytes).failure, ReadFailure::openFailed);
    EXPECT_LT(os::openForReading(dir.path() / "missing"), 0);
    EXPECT_EQ(errno, ENOENT);
    os::FileStatus status;
    ASSERT_TRUE(os::status(dir.path(), status));
    EXPECT_TRUE(status.folder);
    EXPECT_FALSE(os::status(dir.path() / "missing", status));
}

TEST(OsFile, RenameReplacesTheTargetAndUnlinkTakesAReadOnlyFile) {
    TempDir dir;
    const fs::path from = dir.path() / "from";
    const fs::path to = dir.path() / "to";
    std::ofstream(from, std::ios::binary) << "new";
    std::ofstream(to, std::ios::binary) << "old";
    EXPECT_EQ(os::rename(from.c_str(), to.c_str()), 0) << errno;
    EXPECT_EQ(contents(to), "new");
    EXPECT_FALSE(fs::exists(from));

    fs::permissions(to, fs::perms::owner_read);
    EXPECT_EQ(os::unlink(to.c_str()), 0) << "the folder decides, not the file's write permission";
    EXPECT_FALSE(fs::exists(to));
}

TEST(OsFile, ReserveLengthensButNeverShortens) {
    TempDir dir;
    const fs::path file = dir.path() / "f";
    const int fd = os::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(os::write(fd, "0123456789", 10), 10);
    EXPECT_EQ(os::reserve(fd, 0, 4), 0);
    os::FileStatus status;
    ASSERT_TRUE(os::status(fd, status));
    EXPECT_EQ(status.size, 10u);
    EXPECT_EQ(os::reserve(fd, 0, 4096), 0);
    ASSERT_TRUE(os::status(fd, status));
    EXPECT_EQ(status.size, 4096u);
    EXPECT_EQ(os::truncate(fd, 3), 0);
    EXPECT_EQ(os::fsync(fd), 0);
    os::close(fd);
    EXPECT_EQ(contents(file), "012");
}

}  // namespace
}  // namespace quor
