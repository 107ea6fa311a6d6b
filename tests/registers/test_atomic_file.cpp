#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "registers/core/atomic_file.h"

namespace quor::registers {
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

TEST_F(AtomicFile, ReadOnlyFolderFailsAndKeepsTheTarget) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    const fs::path target = folder / "QuorK3A.c";
    put(target, "old");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(target, "new", error));
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    EXPECT_EQ(contents(target), "old");
}

}  // namespace
}  // namespace quor::registers
