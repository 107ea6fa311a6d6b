#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/atomic_file.h"
#ifndef _WIN32
#include "tests/support/small_tmpfs.h"
#endif
#include "tests/support/temp_dir.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = makeTemporaryFolder("quor_atomic_");
        ASSERT_FALSE(folder.empty());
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

#ifndef _WIN32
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
#endif

#ifndef _WIN32
TEST_F(AtomicFile, WritesThroughASymbolicLink) {
    put(folder / "real.c", "old");
    fs::create_symlink("real.c", folder / "link.c");
    std::string error;
    ASSERT_TRUE(writeFileAtomically(folder / "link.c", "new", error)) << error;
    EXPECT_TRUE(fs::is_symlink(folder / "link.c"));
    EXPECT_EQ(contents(folder / "real.c"), "new");
}
#endif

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

#ifndef _WIN32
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
#endif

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
    int reserveError = 0;
    int renameError = 0;
    int unlinkError = 0;
    FileSystemCalls calls;

    Faults() {
        calls.open = [this](const os::PathChar* path, int flags, int mode) {
            if (folderRefusesNewFiles && (flags & O_CREAT) != 0) {
                errno = EACCES;
                return -1;
            }
            return os::open(path, flags, mode);
        };
        calls.write = [this](int fd, const void* bytes, std::size_t count) -> ssize_t {
            if (diskSpace >= 0 && static_cast<long>(count) > diskSpace) {
                if (diskSpace == 0) {
                    errno = ENOSPC;
                    return -1;
                }
                count = static_cast<std::size_t>(diskSpace);
            }
            const std::int64_t n = os::write(fd, bytes, count);
            if (n > 0 && diskSpace >= 0) diskSpace -= n;
            return n;
        };
        calls.fsync = [this](int fd) {
            if (fsyncError != 0) {
                errno = fsyncError;
                return -1;
            }
            return os::fsync(fd);
        };
        calls.reserve = [this](int fd, std::int64_t offset, std::int64_t length) {
            return reserveError != 0 ? reserveError : os::reserve(fd, offset, length);
        };
        calls.rename = [this](const os::PathChar* from, const os::PathChar* to) {
            if (renameError != 0) {
                errno = renameError;
                return -1;
            }
            return os::rename(from, to);
        };
        calls.unlink = [this](const os::PathChar* path) {
            if (unlinkError != 0) {
                errno = unlinkError;
                return -1;
            }
            return os::unlink(path);
        };
    }
};

// An existing, writable file in a folder that takes no new file is written in place, and ends
// up exactly as long as the new content, whether that is shorter, longer or empty.
TEST_F(AtomicFile, FolderRefusingNewFilesWritesAnExistingFileInPlace) {
    const std::string old = "an older and much longer content";
    for (const std::string& now :
         {std::string("new\r\n"), std::string(10'000, 'n'), std::string()}) {
        const fs::path target = folder / "QuorK3B.txt";
        put(target, old);
        Faults faults;
        faults.folderRefusesNewFiles = true;
        AtomicFileWriter writer(target, faults.calls);
        std::string error;
        ASSERT_TRUE(writer.open(error)) << error;
        EXPECT_TRUE(writer.inPlace());
        ASSERT_TRUE(writer.write(now, error)) << error;
        ASSERT_TRUE(writer.commit(error)) << error;
        EXPECT_EQ(contents(target), now) << now.size();
        EXPECT_EQ(entries(), std::vector<std::string>{"QuorK3B.txt"});
    }
}

#ifndef _WIN32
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
#endif

TEST_F(AtomicFile, FolderRefusingNewFilesCannotCreateANewOne) {
    Faults faults;
    faults.folderRefusesNewFiles = true;
    std::string error;
    EXPECT_FALSE(writeFileAtomically(folder / "QuorK3A.c", "x", error, faults.calls));
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    EXPECT_TRUE(entries().empty());
}

// A full disk or a failing flush: the old file stays whole, the reason is named, and no
// temporary file is left. Success is never reported for bytes that did not reach the disk. In
// place too: the old bytes are touched only once room for all new ones is reserved.
struct DiskFault {
    const char* name;
    bool inPlace;
    long diskSpace;
    int fsyncError;
    int reserveError;
    const char* reason;
};

class AtomicFileDiskFault : public AtomicFile, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(AtomicFileDiskFault, KeepsTheOldFileAndNamesTheReason) {
    const DiskFault& c = GetParam();
    const fs::path target = folder / "VuveZaruzChanel.txt";
    put(target, "old content");
    Faults faults;
    faults.folderRefusesNewFiles = c.inPlace;
    faults.diskSpace = c.diskSpace;
    faults.fsyncError = c.fsyncError;
    faults.reserveError = c.reserveError;
    AtomicFileWriter writer(target, faults.calls);
    std::string error;
    ASSERT_TRUE(writer.open(error)) << error;
    EXPECT_EQ(writer.inPlace(), c.inPlace);
    bool ok = true;
    for (int piece = 0; piece < 4 && ok; ++piece) ok = writer.write(std::string(1000, 'x'), error);
    ok = ok && writer.commit(error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find("in place,"), std::string::npos) << error;
    EXPECT_EQ(contents(target), "old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"VuveZaruzChanel.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AtomicFileDiskFault,
    ::testing::Values(
        DiskFault{"full_at_once", false, 0, 0, 0, "No space left on device"},
        DiskFault{"full_half_way", false, 2500, 0, 0, "No space left on device"},
        DiskFault{"flush_fails", false, -1, EIO, 0, "Input/output error"},
        DiskFault{"in_place_full_at_once", true, 0, 0, 0, "No space left on device"},
        DiskFault{"in_place_full_half_way", true, 2500, 0, 0, "No space left on device"},
        DiskFault{"in_place_no_room_for_all", true, -1, 0, ENOSPC, "No space left on device"},
        DiskFault{"in_place_too_large", true, -1, 0, EFBIG, "File too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// A save given up half way (the waveform save stops when the log is cleared under it).
TEST_F(AtomicFile, AbandonedWriterLeavesTheTargetAlone) {
    for (const bool inPlace : {false, true}) {
        const fs::path target = folder / "QuorK3A.txt";
        put(target, "old content");
        {
            Faults faults;
            faults.folderRefusesNewFiles = inPlace;
            AtomicFileWriter writer(target, faults.calls);
            std::string error;
            ASSERT_TRUE(writer.open(error)) << error;
            ASSERT_EQ(writer.inPlace(), inPlace);
            ASSERT_TRUE(writer.write("half", error)) << error;
        }
        EXPECT_EQ(contents(target), "old content") << inPlace;
        EXPECT_EQ(entries(), std::vector<std::string>{"QuorK3A.txt"});
    }
}

// The folder is closed after the temporary file was made, so the rename fails. The temporary file
// goes when the folder still lets it; when it does not, it is emptied and the reason names it.
TEST_F(AtomicFile, FolderClosedBeforeTheRenameLeavesNoTemporaryContent) {
    for (const int unlinkError : {0, EACCES}) {
        const fs::path target = folder / "QuorK3A.txt";
        put(target, "old content");
        Faults faults;
        faults.renameError = EACCES;
        faults.unlinkError = unlinkError;
        std::string error;
        EXPECT_FALSE(writeFileAtomically(target, std::string(5000, 'n'), error, faults.calls));
        EXPECT_NE(error.find("cannot replace the file: Permission denied"), std::string::npos)
            << error;
        EXPECT_EQ(contents(target), "old content");
        std::vector<std::string> left = entries();
        left.erase(std::remove(left.begin(), left.end(), "QuorK3A.txt"), left.end());
        if (unlinkError == 0) {
            EXPECT_TRUE(left.empty()) << left.front();
            EXPECT_EQ(error.find("left behind"), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(fs::file_size(folder / left[0]), 0u);
        EXPECT_NE(error.find(left[0] + "\" is left behind, empty"), std::string::npos) << error;
        fs::remove(folder / left[0]);
    }
}

#ifndef _WIN32
// The same for real: the user takes the write permission off the folder while the save runs.
TEST_F(AtomicFile, FolderMadeReadOnlyDuringTheSaveAsNobody) {
    if (::geteuid() != 0) GTEST_SKIP() << "becoming the user nobody needs root";
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const fs::path own = folder / "nobody's";
    fs::create_directory(own);
    ASSERT_EQ(::chown(own.c_str(), test::nobodyId, test::nobodyId), 0);
    const fs::path target = own / "QuorK3A.txt";
    put(target, "old content");
    ASSERT_EQ(::chown(target.c_str(), test::nobodyId, test::nobodyId), 0);

    const std::string error = test::runAs(test::nobodyId, [&] {
        FileSystemCalls calls;
        calls.fsync = [&](int fd) {
            ::chmod(own.c_str(), 0555);
            return ::fsync(fd);
        };
        std::string reason;
        return writeFileAtomically(target, std::string(5000, 'n'), reason, calls)
                   ? std::string("written")
                   : reason;
    });
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    EXPECT_NE(error.find("is left behind, empty"), std::string::npos) << error;
    EXPECT_EQ(contents(target), "old content");
    for (const auto& entry : fs::directory_iterator(own)) {
        if (entry.path() != target) {
            EXPECT_EQ(entry.file_size(), 0u) << entry.path();
        }
    }
}
#endif

#ifndef _WIN32
// The temporary file stays open for writing until it is renamed, so the file system cannot be
// remounted read-only between its last byte and the rename.
TEST_F(AtomicFile, ReadOnlyRemountWaitsUntilTheRename) {
    test::SmallTmpfs disk(256 * 1024);
    if (!disk.ready()) GTEST_SKIP() << disk.why();
    const fs::path target = disk.path() / "QuorK3A.txt";
    put(target, "old content");
    int remountError = 0;
    FileSystemCalls calls;
    calls.rename = [&](const char* from, const char* to) {
        if (::mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            remountError = errno;
        return ::rename(from, to);
    };
    std::string error;
    EXPECT_TRUE(writeFileAtomically(target, "new", error, calls)) << error;
    EXPECT_EQ(remountError, EBUSY);
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(disk.path()), fs::directory_iterator()), 1);
}
#endif

#ifndef _WIN32
// A write in place on a real full disk, as root (in a folder made immutable) and as nobody (in
// root's folder, writing a file of nobody's): 14 old bytes and 6 283 new ones that do not fit. The
// old file stays byte for byte; once there is room, the same write replaces it exactly.
TEST_F(AtomicFile, WriteInPlaceOnAFullDiskKeepsTheOldFile) {
    for (const uid_t user : {uid_t{0}, test::nobodyId}) {
        SCOPED_TRACE(user == 0 ? "root" : "nobody");
        test::SmallTmpfs disk(64 * 1024);
        if (!disk.ready()) GTEST_SKIP() << disk.why();
        const fs::path target = disk.path() / "VuveZaruzChanel.txt";
        const std::string old = "fourteen bytes";
        put(target, old);
        ASSERT_EQ(::chown(target.c_str(), user, user), 0);
        const std::string now(6283, 'n');
        auto writeAsUser = [&] {
            if (user == 0 && !test::SmallTmpfs::setImmutable(disk.path(), true))
                return std::string("child: cannot make the folder immutable");
            const std::string result = test::runAs(user, [&] {
                AtomicFileWriter writer(target);
                std::string reason;
                if (!writer.open(reason)) return reason;
                if (!writer.inPlace()) return std::string("not in place");
                return writer.write(now, reason) && writer.commit(reason) ? std::string() : reason;
            });
            test::SmallTmpfs::setImmutable(disk.path(), false);
            return result;
        };

        disk.fill();
        const std::string error = writeAsUser();
        if (error.rfind("child: cannot make", 0) == 0) GTEST_SKIP() << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_EQ(contents(target), old);

        fs::remove(disk.path() / "filler");
        EXPECT_EQ(writeAsUser(), "");
        EXPECT_EQ(contents(target), now);
        EXPECT_EQ(std::distance(fs::directory_iterator(disk.path()), fs::directory_iterator()), 1);
    }
}
#endif

}  // namespace
}  // namespace quor
