// Reading an import file: line ends, over-long lines, and files that are not regular files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "registers/core/import_file.h"

namespace quor::registers {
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
    ::testing::Values(SplitCase{"empty", {""}, {}},
                      SplitCase{"three_line_ends", {"a\r\nb\nc\rd"}, {"a", "b", "c", "d"}},
                      SplitCase{"empty_lines", {"\r\n\r\n\n\r"}, {"", "", "", ""}},
                      SplitCase{"cr_lf_split_between_pieces", {"a\r", "\nb\r", "\n"}, {"a", "b"}},
                      SplitCase{"line_split_between_pieces", {"ab", "cd\r\n"}, {"abcd"}},
                      SplitCase{"at_the_limit", {"12345678\n"}, {"12345678"}},
                      SplitCase{"over_the_limit_dropped", {"123456789\nok\n"}, {"ok"}},
                      SplitCase{
                          "over_the_limit_across_pieces", {"12345", "6789", "0\r", "\nok"}, {"ok"}},
                      SplitCase{"over_long_last_line", {"ok\n123456789"}, {"ok"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineSplitter, CountsTheDroppedLines) {
    LineSplitter splitter(4);
    std::size_t lines = 0;
    const LineCallback take = [&](std::string_view) { ++lines; };
    splitter.feed(std::string(100000, 'x') + "\nabc\n" + std::string(5, 'y'), take);
    splitter.finish(take);
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(splitter.overlongLines(), 2u);
}

TEST(ParseImportBytes, FindsTheStepsOfAFileInMemory) {
    const std::string k3a = "QuorTK3AArrySensing[8]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08};";
    const auto steps = parseImportBytes("//QuorK3A\r\n" + std::string(5000, '[') + "\r\n" + k3a +
                                        "\r\n#define   PartAdd          0xae     //[]");
    ASSERT_EQ(steps.size(), 2u);
    const auto* thresholds = std::get_if<ThresholdsStep>(&steps[0]);
    ASSERT_NE(thresholds, nullptr);
    EXPECT_EQ(thresholds->values, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    const auto* address = std::get_if<BusAddressStep>(&steps[1]);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->busAddress, 0xAE);
}

class ImportFileRead : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quor_import_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
};

TEST_F(ImportFileRead, ReadsTheLinesOfARegularFile) {
    std::ofstream(folder / "k.c", std::ios::binary) << "one\r\ntwo";
    std::vector<std::string> lines;
    const auto result =
        readImportFile(folder / "k.c", [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

// A device that never ends, a pipe without a writer (which must not hang), a folder, and a
// missing file: each refused before a line is read, with its kind of failure.
TEST_F(ImportFileRead, RefusesWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const struct {
        fs::path path;
        ImportReadFailure failure;
    } cases[] = {
        {"/dev/zero", ImportReadFailure::notRegularFile},
        {folder / "pipe", ImportReadFailure::notRegularFile},
        {folder, ImportReadFailure::folder},
        {folder / "missing.c", ImportReadFailure::system},
    };
    for (const auto& c : cases) {
        std::size_t lines = 0;
        const auto result = readImportFile(c.path, [&](std::string_view) { ++lines; });
        EXPECT_EQ(result.failure, c.failure) << c.path;
        EXPECT_EQ(lines, 0u) << c.path;
    }
    EXPECT_NE(readImportFile(folder / "missing.c", [](std::string_view) {})
                  .systemError.find("No such file"),
              std::string::npos);
}

}  // namespace
}  // namespace quor::registers
