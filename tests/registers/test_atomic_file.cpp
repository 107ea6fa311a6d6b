#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/atomic_file.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quor_atomic_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder, ec);
    }

    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Everything in the folder, so a left-behind temporary file shows up.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

TEST_F(AtomicFile, WritesANewFile) {
    std::string error;
    const std::string bytes = "line\r\n\r\n";
    ASSERT_TRUE(writeFileAtomically(folder / "QuorK3A.c", bytes, error)) << error;
    EXPECT_EQ(contents(folder / "QuorK3A.c"), bytes);
    EXPECT_EQ(entries(), std::vector<std::string>{"QuorK3A.c"});
}

TEST_F(AtomicFile, ReplacesAnExistingFileKeepingItsPermissions) {
    const fs::path target = folder / "QuorK3A.txt";
    put(target, "an older and longer content");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    std::string error;
    ASSERT_TRUE(writeFileAtomically(target, "new", error)) << error;
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), std::vector<std::string>{"QuorK3A.txt"});
}

TEST_F(AtomicFile, WritesThroughASymbolicLink) {
    put(folder / "real.c", "old");
    fs::create_symlink("real.c", folder / "link.c");
    std::string error;
    ASSERT_TRUE(writeFileAtomically(folder / "link.c", "new", error)) << error;
    EXPECT_TRUE(fs::is_symlink(folder / "link.c"));
    EXPECT_EQ(contents(folder / "real.c"), "new");
}

TEST_F(AtomicFile, MissingFolderFailsWithTheSystemReason) {
    std::string error;
    EXPECT_FALSE(writeFileAtomically(folder / "missing" / "QuorK3A.c", "x", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(entries().empty());
}

TEST_F(AtomicFile, FolderInTheWayFailsAndStaysIntact) {
    fs::create_directory(folder / "QuorK3A.c");
    put(folder / "QuorK3A.c" / "inside", "kept");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(folder / "QuorK3A.c", "x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contents(folder / "QuorK3A.c" / "inside"), "kept");
    EXPECT_EQ(entries(), std::vector<std::string>{"QuorK3A.c"});
}

// A full disk, simulated by a file size limit: the write fails half way, the old file survives.
TEST_F(AtomicFile, FailedWriteKeepsTheOldFileAndRemovesTheTemporary) {
    const fs::path target = folder / "QuorK3B.c";
    put(target, "old content");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = writeFileAtomically(target, std::string(4096, 'x'), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(contents(target), "old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"QuorK3B.c"});
}

// An editor refuses to overwrite a read-only file even though the rename would only need the
// folder. The mode bits decide, so the refusal holds for root too.
TEST_F(AtomicFile, ReadOnlyFileIsRefusedAndKept) {
    const fs::path target = folder / "QuorK3A.c";
    put(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(target, "new", error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"QuorK3A.c"});
}

// System calls with faults injected: a folder that refuses new files (as a read-only folder
// does, also for root through this seam) and a disk that fills up after some bytes.
struct Faults {
    bool folderRefusesNewFiles = false;
    long diskSpace = -1;  // bytes that still fit; -1: no limit
    int fsyncError = 0;
    FileSystemCalls calls;

    Faults() {
        calls.open = [this](const char* path, int flags, mode_t mode) {
            if (folderRefusesNewFiles && (flags & O_CREAT) != 0) {
                errno = EACCES;
                return -1;
            }
            return ::open(path, flags, mode);
        };
        calls.write = [this](int fd, const void* bytes, std::size_t count) -> ssize_t {
            if (diskSpace >= 0 && static_cast<long>(count) > diskSpace) {
                if (diskSpace == 0) {
                    errno = ENOSPC;
                    return -1;
                }
                count = static_cast<std::size_t>(diskSpace);
            }
            const ssize_t n = ::write(fd, bytes, count);
            if (n > 0 && diskSpace >= 0) diskSpace -= n;
            return n;
        };
        calls.fsync = [this](int fd) {
            if (fsyncError != 0) {
                errno = fsyncError;
                return -1;
            }
            return ::fsync(fd);
        };
    }
};

// An existing, writable file in a folder that takes no new file is written in place,
// and a shorter content leaves nothing of the old one behind.
TEST_F(AtomicFile, FolderRefusingNewFilesWritesAnExistingFileInPlace) {
    const fs::path target = folder / "QuorK3B.txt";
    put(target, "an older and much longer content");
    Faults faults;
    faults.folderRefusesNewFiles = true;
    AtomicFileWriter writer(target, faults.calls);
    std::string error;
    ASSERT_TRUE(writer.open(error)) << error;
    EXPECT_TRUE(writer.inPlace());
    ASSERT_TRUE(writer.write("new\r\n", error)) << error;
    ASSERT_TRUE(writer.commit(error)) << error;
    EXPECT_EQ(contents(target), "new\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"QuorK3B.txt"});
}

// The same with a real read-only folder, where the system enforces it (not for root).
TEST_F(AtomicFile, ReadOnlyFolderWritesAnExistingFileInPlace) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into read-only folders; the injected fault covers it";
    const fs::path target = folder / "QuorK3A.c";
    put(target, "old content");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_TRUE(writeFileAtomically(target, "new", error)) << error;
    EXPECT_EQ(contents(target), "new");
}

TEST_F(AtomicFile, FolderRefusingNewFilesCannotCreateANewOne) {
    Faults faults;
    faults.folderRefusesNewFiles = true;
    std::string error;
    EXPECT_FALSE(writeFileAtomically(folder / "QuorK3A.c", "x", error, faults.calls));
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    EXPECT_TRUE(entries().empty());
}

// A full disk or a failing flush: the old file stays whole, the reason is named, and no
// temporary file is left. Success is never reported for bytes that did not reach the disk.
struct DiskFault {
    const char* name;
    long diskSpace;
    int fsyncError;
    const char* reason;
};

class AtomicFileDiskFault : public AtomicFile, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(AtomicFileDiskFault, KeepsTheOldFileAndNamesTheReason) {
    const DiskFault& c = GetParam();
    const fs::path target = folder / "VuveZaruzChanel.txt";
    put(target, "old content");
    Faults faults;
    faults.diskSpace = c.diskSpace;
    faults.fsyncError = c.fsyncError;
    AtomicFileWriter writer(target, faults.calls);
    std::string error;
    ASSERT_TRUE(writer.open(error)) << error;
    bool ok = true;
    for (int piece = 0; piece < 4 && ok; ++piece) ok = writer.write(std::string(1000, 'x'), error);
    ok = ok && writer.commit(error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(contents(target), "old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"VuveZaruzChanel.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AtomicFileDiskFault,
    ::testing::Values(DiskFault{"full_at_once", 0, 0, "No space left on device"},
                      DiskFault{"full_half_way", 2500, 0, "No space left on device"},
                      DiskFault{"flush_fails", -1, EIO, "Input/output error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicFile, AbandonedWriterLeavesTheTargetAlone) {
    const fs::path target = folder / "QuorK3A.txt";
    put(target, "old");
    {
        AtomicFileWriter writer(target);
        std::string error;
        ASSERT_TRUE(writer.open(error)) << error;
        ASSERT_TRUE(writer.write("half", error)) << error;
    }
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"QuorK3A.txt"});
}

}  // namespace
}  // namespace quor
