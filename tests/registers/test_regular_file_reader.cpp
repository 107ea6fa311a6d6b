// The one reader of the files the program reads: line ends, the line limit, the kinds of file it
// refuses before reading, small files read whole, and files too big or too many-lined to hold.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/os_file.h"
#include "base/regular_file_reader.h"
#include "tests/support/temp_dir.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> split(const std::vector<std::string>& pieces, std::size_t limit = 8) {
    std::vector<std::string> lines;
    LineSplitter splitter(limit);
    const LineCallback take = [&](std::string_view line) { lines.emplace_back(line); };
    for (const std::string& piece : pieces) splitter.feed(piece, take);
    splitter.finish(take);
    return lines;
}

struct SplitCase {
    const char* name;
    std::vector<std::string> pieces;  // fed one after the other
    std::vector<std::string> lines;
};

class LineSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, GivesTheLinesOfTheWholeStream) {
    EXPECT_EQ(split(GetParam().pieces), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplitting,
    ::testing::Values(
        SplitCase{"empty", {""}, {}},
        SplitCase{"three_line_ends", {"a\r\nb\nc\rd"}, {"a", "b", "c", "d"}},
        SplitCase{"empty_lines", {"\r\n\r\n\n\r"}, {"", "", "", ""}},
        SplitCase{"lf_cr_is_two_line_ends", {"a\n\rb"}, {"a", "", "b"}},
        SplitCase{"cr_lf_split_between_pieces", {"a\r", "\nb\r", "\n"}, {"a", "b"}},
        SplitCase{"cr_lf_with_an_empty_piece_between", {"a\r", "", "\nb"}, {"a", "b"}},
        SplitCase{"line_split_between_pieces", {"ab", "cd\r\n"}, {"abcd"}},
        SplitCase{"at_the_limit", {"12345678\n"}, {"12345678"}},
        SplitCase{"over_the_limit_keeps_its_start", {"123456789\nok\n"}, {"12345678", "ok"}},
        SplitCase{
            "over_the_limit_across_pieces", {"12345", "6789", "0\r", "\nok"}, {"12345678", "ok"}},
        SplitCase{"over_long_last_line", {"ok\n123456789"}, {"ok", "12345678"}}),
    [](const auto& info) { return std::string(info.param.name); });

// However a long line arrives, in one piece or in many, no more than the limit is held or handed
// over, and each cut line is counted.
TEST(LineSplitter, NeverHoldsMoreThanItsLimit) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{100000}}) {
        SCOPED_TRACE(piece);
        LineSplitter splitter(16);
        std::size_t lines = 0;
        std::size_t longest = 0;
        const LineCallback take = [&](std::string_view line) {
            ++lines;
            longest = std::max(longest, line.size());
        };
        const std::string bytes = std::string(100000, 'x') + "\nabc\n" + std::string(50, 'y');
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            splitter.feed(std::string_view(bytes).substr(at, piece), take);
        splitter.finish(take);
        EXPECT_EQ(lines, 3u);
        EXPECT_EQ(longest, 16u);
        EXPECT_EQ(splitter.cutLines(), 2u);
        EXPECT_LE(splitter.mostHeld(), 16u);
    }
}

class RegularFileReading : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = makeTemporaryFolder("quor_reader_");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }
    fs::path folder;
};

TEST_F(RegularFileReading, ReadsTheLinesOfARegularFile) {
    const struct {
        const char* name;
        std::string bytes;
        bool dropMark;
        std::vector<std::string> lines;
    } cases[] = {
        {"plain", "one\r\ntwo", false, {"one", "two"}},
        {"mark dropped", "\xEF\xBB\xBFone\n", true, {"one"}},
        {"mark kept", "\xEF\xBB\xBFone\n", false, {"\xEF\xBB\xBFone"}},
        {"empty", "", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        LineReadOptions options;
        options.dropByteOrderMark = c.dropMark;
        const ReadError error = readFileLines(
            write("f.txt", c.bytes), [&](std::string_view line) { lines.emplace_back(line); },
            options);
        EXPECT_TRUE(error.ok()) << error.reason();
        EXPECT_EQ(lines, c.lines);
    }
}

// Steps of a few bytes see the same lines as one read, CR LF split between steps included, and
// the progress reaches the file's size.
TEST_F(RegularFileReading, StepsOfAnySizeGiveTheSameLines) {
    const fs::path path = write("f.txt", "ab\r\ncd\r\n\r\nlast");
    for (const std::size_t stepBytes : {std::size_t{1}, std::size_t{3}, std::size_t{1 << 20}}) {
        SCOPED_TRACE(stepBytes);
        RegularFileLines reader;
        ASSERT_TRUE(reader.open(path).ok());
        EXPECT_EQ(reader.totalBytes(), 14u);
        std::vector<std::string> lines;
        while (reader.step([&](std::string_view line) { lines.emplace_back(line); }, stepBytes)) {
        }
        EXPECT_TRUE(reader.error().ok());
        EXPECT_EQ(reader.bytesRead(), 14u);
        EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cd", "", "last"}));
    }
}

#ifndef _WIN32
// A device that never ends, a pipe without a writer (which must not hang), a terminal, a folder
// and a missing file: each refused with its kind of failure before anything is read, by every
// way of reading.
TEST_F(RegularFileReading, RefusesWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const struct {
        fs::path path;
        ReadFailure failure;
        const char* reason;
    } cases[] = {
        {"/dev/zero", ReadFailure::notRegularFile, "not a regular file"},
        {"/dev/null", ReadFailure::notRegularFile, "not a regular file"},
        {folder / "pipe", ReadFailure::notRegularFile, "not a regular file"},
        {folder, ReadFailure::folder, "Is a directory"},
        {folder / "missing.txt", ReadFailure::openFailed, "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::size_t lines = 0;
        const ReadError byLines = readFileLines(c.path, [&](std::string_view) { ++lines; });
        EXPECT_EQ(byLines.failure, c.failure);
        EXPECT_EQ(lines, 0u);
        EXPECT_NE(byLines.describe(c.path).find(c.reason), std::string::npos)
            << byLines.describe(c.path);
        EXPECT_NE(byLines.describe(c.path).find(c.path.string()), std::string::npos);

        std::string bytes = "old";
        EXPECT_EQ(readSmallFile(c.path, 100, bytes).failure, c.failure);
        EXPECT_EQ(bytes, "");
    }
}
#endif

#ifndef _WIN32
// Files under /proc report a size of 0: the limit holds by what is read, not by what the size
// said.
TEST_F(RegularFileReading, SmallFilesAreReadWholeUpToTheirLimit) {
    std::string bytes;
    ASSERT_TRUE(readSmallFile(write("ten", "0123456789"), 10, bytes).ok());
    EXPECT_EQ(bytes, "0123456789");
    ASSERT_TRUE(readSmallFile(write("empty", ""), 10, bytes).ok());
    EXPECT_EQ(bytes, "");

    ReadError error = readSmallFile(write("eleven", "0123456789A"), 10, bytes);
    EXPECT_EQ(error.failure, ReadFailure::tooLarge);
    EXPECT_NE(error.reason().find("10 bytes"), std::string::npos) << error.reason();
    EXPECT_EQ(bytes, "");

    ASSERT_TRUE(readSmallFile("/proc/self/status", 1 << 20, bytes).ok());
    EXPECT_EQ(bytes.rfind("Name:", 0), 0u);
    EXPECT_EQ(readSmallFile("/proc/self/status", 16, bytes).failure, ReadFailure::tooLarge);
    EXPECT_EQ(bytes, "");
}
#endif

// The two shapes that cost most when a file is held whole or as a list of lines: 200 MB on one
// line (a sparse file, so that it takes no disk) and 10 MB of empty lines. The one line is
// handed over cut to the limit and never held longer; the empty lines are counted one by one and
// nothing is held for them.
TEST_F(RegularFileReading, HugeLinesAndCountlessLinesAreReadInBoundedMemory) {
    const fs::path oneLine = folder / "one_line.txt";
    {
        const int fd = os::open(oneLine.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(os::truncate(fd, std::int64_t{200} << 20), 0);
        os::close(fd);
    }
    RegularFileLines reader;
    ASSERT_TRUE(reader.open(oneLine).ok());
    std::size_t lines = 0;
    std::size_t longest = 0;
    while (reader.step([&](std::string_view line) {
        ++lines;
        longest = std::max(longest, line.size());
    })) {
    }
    EXPECT_TRUE(reader.error().ok());
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(longest, defaultLineLimit);
    EXPECT_EQ(reader.splitter().cutLines(), 1u);
    EXPECT_LE(reader.splitter().mostHeld(), defaultLineLimit);

    const fs::path emptyLines = write("empty_lines.txt", std::string(10u << 20, '\n'));
    RegularFileLines counter;
    ASSERT_TRUE(counter.open(emptyLines).ok());
    std::size_t empty = 0;
    while (counter.step([&](std::string_view line) { empty += line.empty() ? 1 : 0; })) {
    }
    EXPECT_EQ(empty, std::size_t{10} << 20);
    EXPECT_EQ(counter.splitter().mostHeld(), 0u);
}

}  // namespace
}  // namespace quor
