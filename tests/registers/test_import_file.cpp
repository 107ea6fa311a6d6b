// Reading an import file: the import's line rules on the one reader, over-long lines read by
// their start, and files that are not regular files.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "registers/core/import_file.h"
#include "tests/support/temp_dir.h"

namespace quor::registers {
namespace {

namespace fs = std::filesystem;

const std::string k3bThresholds =
    "VuveZaruzArrySensing[16]={0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0A,0x0B,0x0C,0x0D,"
    "0x0E,0x0F,0x10};";
const std::string kRegisters =
    "VuveZaruzRegDat[14]={0x02,0x11,0x20,0x00,0xFF,0x00,0x08,0x02,0x02,0x10,0x10,0x04,0x00,0x0c};";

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

// Every rule looks at a line's start: padding past the line limit (spaces an editor left, a
// comment) does not hide a line whose values sit at their positions, nor the lines after it.
TEST(ParseImportBytes, ALinePaddedPastTheLimitIsReadByItsStart) {
    const std::string padded = std::string(importLineLimit * 3, ' ') + "//";
    const auto steps = parseImportBytes(k3bThresholds + padded + "\r\n" + kRegisters + padded +
                                        "\r\n#define   PartAdd          0xae     //[]" + padded);
    ASSERT_EQ(steps.size(), 3u);
    const auto* thresholds = std::get_if<ThresholdsStep>(&steps[0]);
    ASSERT_NE(thresholds, nullptr);
    EXPECT_EQ(thresholds->values.size(), 16u);
    EXPECT_EQ(thresholds->values[15], 0x10);
    const auto* data = std::get_if<RegisterDataStep>(&steps[1]);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->values.back(), 0x0C);
    EXPECT_TRUE(std::holds_alternative<BusAddressStep>(steps[2]));
}

class ImportFileRead : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = makeTemporaryFolder("quor_import_");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
};

TEST_F(ImportFileRead, HandsOverEachLineCutToTheLimit) {
    std::ofstream(folder / "k.c", std::ios::binary)
        << "one\r\n"
        << k3bThresholds << std::string(100000, ' ') << "\r\ntwo";
    std::vector<std::string> lines;
    const ReadError result =
        readImportFile(folder / "k.c", [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_TRUE(result.ok());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1].size(), importLineLimit);
    EXPECT_EQ(lines[1].rfind(k3bThresholds, 0), 0u);
    EXPECT_EQ(lines[2], "two");
}

#ifndef _WIN32
// A device that never ends, a pipe without a writer (which must not hang), a folder, and a
// missing file: each refused before a line is read, with its kind of failure.
TEST_F(ImportFileRead, RefusesWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const struct {
        fs::path path;
        ReadFailure failure;
    } cases[] = {
        {"/dev/zero", ReadFailure::notRegularFile},
        {folder / "pipe", ReadFailure::notRegularFile},
        {folder, ReadFailure::folder},
        {folder / "missing.c", ReadFailure::openFailed},
    };
    for (const auto& c : cases) {
        std::size_t lines = 0;
        const ReadError result = readImportFile(c.path, [&](std::string_view) { ++lines; });
        EXPECT_EQ(result.failure, c.failure) << c.path;
        EXPECT_EQ(lines, 0u) << c.path;
    }
    EXPECT_NE(
        readImportFile(folder / "missing.c", [](std::string_view) {}).reason().find("No such file"),
        std::string::npos);
}
#endif

}  // namespace
}  // namespace quor::registers
