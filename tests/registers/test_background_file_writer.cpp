// The writer thread must put every piece in the file in the order handed over, report a failed
// write to the maker of the pieces, and never hang, whether finished, failed or abandoned.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/background_file_writer.h"
#ifndef _WIN32
#include "tests/support/small_tmpfs.h"
#endif
#include "tests/support/temp_dir.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

class BackgroundWriter : public ::testing::Test {
  protected:
    void SetUp() override { std::ofstream(target, std::ios::binary) << "old content"; }
    std::string contents() const {
        std::ifstream in(target, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t entryCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
    }
    // Piece n: a few to a few thousand bytes that say which piece they are.
    static std::string piece(int n) {
        return std::string(static_cast<std::size_t>(1 + (n * 7919) % 3000),
                           static_cast<char>('a' + n % 26)) +
               std::to_string(n) + "\r\n";
    }

    TempDir dir;
    fs::path target = dir.path() / "VuveZaruzChanel.txt";
};

TEST_F(BackgroundWriter, WritesEveryPieceInOrder) {
    AtomicFileWriter file(target);
    std::string error;
    ASSERT_TRUE(file.open(error)) << error;
    std::string want;
    {
        BackgroundFileWriter writer(file);
        std::string buffer;
        for (int n = 0; n < 300; ++n) {
            buffer += piece(n);
            want += piece(n);
            if (n % 3 == 0) continue;  // some pieces are handed over together
            ASSERT_TRUE(writer.hand(buffer, error)) << error;
            EXPECT_TRUE(buffer.empty());
        }
        ASSERT_TRUE(writer.hand(buffer, error)) << error;
        ASSERT_TRUE(writer.finish(error)) << error;
    }
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(contents(), want);
    EXPECT_EQ(entryCount(), 1u);
}

// The disk fills after `space` bytes: the failure reaches the caller by a later hand() or by
// finish(), and the old file stays as it was.
TEST_F(BackgroundWriter, FullDiskReachesTheCallerAndKeepsTheOldFile) {
    for (long space : {0L, 5000L, 200000L}) {
        long left = space;
        FileSystemCalls calls = FileSystemCalls::system();
        calls.write = [&left](int fd, const void* bytes, std::size_t count) -> ssize_t {
            if (left == 0) {
                errno = ENOSPC;
                return -1;
            }
            const std::int64_t n = os::write(fd, bytes, std::min<std::size_t>(count, left));
            if (n > 0) left -= n;
            return n;
        };
        {
            AtomicFileWriter file(target, calls);
            std::string error;
            ASSERT_TRUE(file.open(error)) << error;
            BackgroundFileWriter writer(file);
            bool ok = true;
            for (int n = 0; n < 400 && ok; ++n) {
                std::string buffer = piece(n);
                ok = writer.hand(buffer, error);
            }
            ok = ok && writer.finish(error);
            EXPECT_FALSE(ok) << space;
            EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
            // Once failed, stays failed.
            std::string more = "more";
            EXPECT_FALSE(writer.hand(more, error));
            EXPECT_FALSE(writer.finish(error));
        }
        EXPECT_EQ(contents(), "old content") << space;
        EXPECT_EQ(entryCount(), 1u) << space;
    }
}

TEST_F(BackgroundWriter, AbandonedWithoutFinishingLeavesTheOldFile) {
    {
        AtomicFileWriter file(target);
        std::string error;
        ASSERT_TRUE(file.open(error)) << error;
        BackgroundFileWriter writer(file);
        for (int n = 0; n < 50; ++n) {
            std::string buffer = piece(n);
            ASSERT_TRUE(writer.hand(buffer, error)) << error;
        }
    }
    EXPECT_EQ(contents(), "old content");
    EXPECT_EQ(entryCount(), 1u);
}

#ifndef _WIN32
// The waveform save's way in place: pieces handed to the writer thread for a file on a real full
// disk whose folder takes no new file (immutable, which binds root too). The old file stays whole.
TEST_F(BackgroundWriter, InPlaceOnAFullDiskKeepsTheOldFile) {
    test::SmallTmpfs disk(64 * 1024);
    if (!disk.ready()) GTEST_SKIP() << disk.why();
    const fs::path file = disk.path() / "VuveZaruzChanel.txt";
    std::ofstream(file, std::ios::binary) << "old content";
    disk.fill();
    if (!test::SmallTmpfs::setImmutable(disk.path(), true))
        GTEST_SKIP() << "the tmpfs cannot make a folder immutable";
    std::string error;
    bool ok = true;
    {
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.open(error)) << error;
        ASSERT_TRUE(writer.inPlace());
        BackgroundFileWriter background(writer);
        for (int n = 0; n < 400 && ok; ++n) {
            std::string buffer = piece(n);
            ok = background.hand(buffer, error);
        }
        ok = ok && background.finish(error) && writer.commit(error);
    }
    test::SmallTmpfs::setImmutable(disk.path(), false);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "old content");
}
#endif

}  // namespace
}  // namespace quor
