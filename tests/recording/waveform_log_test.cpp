/*
 * Tests WaveformLog, which holds a recording as lines in arrival order: each report becomes one
 * upper-case hex line and each text is split at its line breaks. Once large, lines move to a spill
 * file that leaves no entry in the folder given at construction; without a usable folder
 * everything stays in memory and spillError says why. save writes each line with CR LF through a
 * partial file renamed onto the target and reports progress in lines. clear resets the lines, the
 * spilled bytes and sampleCount, the number of reports a reader of the saved file takes as
 * samples.
 */
#include "recording/waveform_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quor {
namespace {

// Bytes are seed·131 + i·7 cut to eight bits, so each seed differs and a misplaced line shows.
std::vector<std::uint8_t> report(std::size_t length, unsigned seed) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 131 + i * 7);
    return bytes;
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WaveformLog, ReportLineIsUpperCaseHexWithoutSeparators) {
    TempDir dir;
    WaveformLog log(dir.path());
    const std::vector<std::uint8_t> bytes{0x00, 0x3B, 0xAB, 0x0F, 0xF0, 0x57};
    log.appendReport(bytes);
    ASSERT_EQ(log.lineCount(), 1u);
    EXPECT_EQ(log.line(0), "003BAB0FF057");
    EXPECT_EQ(log.line(1), "");  // past the end: nothing, no crash
}

TEST(WaveformLog, KeepsReportsAndTextInArrivalOrder) {
    TempDir dir;
    WaveformLog log(dir.path());
    std::vector<std::string> expected;
    log.appendText("[project]");
    expected.push_back("[project]");
    for (unsigned i = 0; i < 3; ++i) {
        log.appendReport(report(65, i));
        expected.push_back(hex(report(65, i)));
    }
    log.appendText("key0=12");
    expected.push_back("key0=12");
    // A kit with another report length: its lines keep their own length.
    log.appendReport(report(9, 5));
    expected.push_back(hex(report(9, 5)));
    log.appendReport(report(65, 6));
    expected.push_back(hex(report(65, 6)));

    ASSERT_EQ(log.lineCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(log.line(i), expected[i]) << i;
}

TEST(WaveformLog, TextWithLineBreaksBecomesSeveralLines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // Every break ends a line, so a trailing break leaves an empty last line: "a\r\n" gives "a"
    // and "". Empty text still adds one empty line.
    const std::vector<Case> cases{
        {"", {""}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\r\n", {"a", ""}},
        {"\r\n\r\n", {"", "", ""}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        WaveformLog log;
        log.appendText(c.text);
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < log.lineCount(); ++i) lines.push_back(log.line(i));
        EXPECT_EQ(lines, c.lines) << "text: " << ::testing::PrintToString(std::string(c.text));
    }
}

TEST(WaveformLog, LongRecordingSpillsToDiskAndReadsBack) {
    TempDir dir;
    WaveformLog log(dir.path());
    // 20000 × 65 report bytes; the hex text is twice that.
    constexpr unsigned count = 20000;  // 1.3 MB of records
    for (unsigned i = 0; i < count; ++i) {
        log.appendReport(report(65, i));
        if (i == 10000) log.appendText("marker");
    }
    EXPECT_EQ(log.spillError(), "");
    EXPECT_GT(log.spilledBytes(), 1'000'000u);
    EXPECT_LT(log.memoryBytes(), 200'000u);
    // The spill file has no name: nothing is left in the directory.
    EXPECT_EQ(lastingEntries(dir.path()), 0u);
    ASSERT_EQ(log.lineCount(), count + 1);
    // Every 997th report, 21 checks from 0 to 19,940, read back from spilled and held lines alike.
    for (unsigned i = 0; i < count; i += 997) {
        const std::size_t line = i <= 10000 ? i : i + 1;
        ASSERT_EQ(log.line(line), hex(report(65, i))) << i;
    }
    EXPECT_EQ(log.line(10001), "marker");
    EXPECT_EQ(log.line(count), hex(report(65, count - 1)));  // still in the write buffer
}

TEST(WaveformLog, WithoutSpillFileKeepsEverythingInMemory) {
    TempDir dir;
    // This subfolder does not exist, so no spill file can be made.
    WaveformLog log(dir.path() / "missing");
    for (unsigned i = 0; i < 3000; ++i) log.appendReport(report(65, i));
    EXPECT_NE(log.spillError(), "");
    ASSERT_EQ(log.lineCount(), 3000u);
    EXPECT_EQ(log.line(0), hex(report(65, 0)));
    EXPECT_EQ(log.line(2999), hex(report(65, 2999)));
    EXPECT_EQ(log.save(dir.path() / "out.txt"), "");
    // 130 hex characters plus CR LF is 132 bytes per line.
    EXPECT_EQ(readFile(dir.path() / "out.txt").size(), 3000u * 132u);
}

TEST(WaveformLog, ClearEmptiesAndStartsOver) {
    TempDir dir;
    WaveformLog log(dir.path());
    for (unsigned i = 0; i < 5000; ++i) log.appendReport(report(65, i));
    log.appendText("x");
    log.clear();
    EXPECT_EQ(log.lineCount(), 0u);
    EXPECT_EQ(log.spilledBytes(), 0u);
    EXPECT_EQ(log.line(0), "");
    // New reports of 64 bytes with new seeds, so any leftover from before clear would show.
    for (unsigned i = 0; i < 5000; ++i) log.appendReport(report(64, i + 1));
    ASSERT_EQ(log.lineCount(), 5000u);
    EXPECT_EQ(log.line(0), hex(report(64, 1)));
    EXPECT_EQ(log.line(4999), hex(report(64, 5000)));
}

TEST(WaveformLog, SaveWritesEveryLineWithCrLf) {
    TempDir dir;
    WaveformLog log(dir.path());
    std::string expected;
    log.appendText("TEXT");
    expected += "TEXT\r\n";
    for (unsigned i = 0; i < 9000; ++i) {  // several save steps and spill batches
        log.appendReport(report(65, i));
        expected += hex(report(65, i)) + "\r\n";
    }
    log.appendText("");
    expected += "\r\n";
    log.appendReport(report(3, 1));
    expected += hex(report(3, 1)) + "\r\n";

    const std::filesystem::path target = dir.path() / "VuveZaruzChanel.txt";
    {
        std::ofstream old(target, std::ios::binary);
        // The target is longer than nothing, so the saved file must replace it whole and keep no
        // tail of it.
        old << "old content that is longer than nothing";
    }
    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
    EXPECT_EQ(log.save(target,
                       [&](std::uint64_t done, std::uint64_t total) {
                           EXPECT_GE(done, lastDone);
                           lastDone = done;
                           lastTotal = total;
                       }),
              "");
    // Progress counts lines: 1 + 9000 + 1 + 1 = 9003.
    EXPECT_EQ(lastDone, log.lineCount());
    EXPECT_EQ(lastTotal, log.lineCount());
    EXPECT_EQ(readFile(target), expected);
    // Only the target is left: the partial file was renamed onto it.
    EXPECT_EQ(lastingEntries(dir.path()), 1u);
}

TEST(WaveformLog, EmptyLogSavesEmptyFile) {
    TempDir dir;
    WaveformLog log(dir.path());
    EXPECT_EQ(log.save(dir.path() / "empty.txt"), "");
    EXPECT_EQ(readFile(dir.path() / "empty.txt"), "");
}

TEST(WaveformLog, FailedSaveLeavesNoFileBehind) {
    TempDir dir;
    WaveformLog log(dir.path());
    log.appendReport(report(65, 1));

    EXPECT_NE(log.save(dir.path() / "no-such-dir" / "w.txt"), "");
    // The missing parent folder is not created.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-dir"));

    // The last step (replacing the target) fails: the target stays and no partial file remains.
    const std::filesystem::path target = dir.path() / "taken";
    // A non-empty folder at the target, so replacing it cannot succeed.
    std::filesystem::create_directory(target);
    std::filesystem::create_directory(target / "inside");
    const std::string error = log.save(target);
    EXPECT_NE(error, "");
    EXPECT_NE(error.find("taken"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// The sample number a report gets is the count of lines a saved file's readers take as samples:
// text lines, numbered reports and reports too short for the sixteen values are not among them.
TEST(WaveformLog, CountsTheReportsThatAreSamplesOfTheSavedFile) {
    TempDir dir;
    WaveformLog log(dir.path());
    // The first byte is 0, so the line starts with report id 00.
    std::vector<std::uint8_t> sample(65, 0x11);
    sample[0] = 0;
    std::vector<std::uint8_t> numbered = sample;
    // The line now starts with 02, so readers skip it.
    numbered[0] = 2;
    // 38 bytes give 76 hex characters, short of the 78 that reach the last value; 39 bytes give
    // exactly 78 and count.
    const std::vector<std::uint8_t> shortReport(38, 0);
    const std::vector<std::uint8_t> shortest(39, 0);
    struct Step {
        const std::vector<std::uint8_t>* report;  // nothing: a text line
        std::uint64_t samplesAfter;
    };
    // The running count after each step: text lines, the numbered report and the 38-byte report
    // leave it unchanged.
    const Step steps[] = {{nullptr, 0},   {&sample, 1}, {&numbered, 1}, {&shortReport, 1},
                          {&shortest, 2}, {nullptr, 2}, {&sample, 3}};
    for (const Step& step : steps) {
        if (step.report) {
            EXPECT_TRUE(log.appendReport(*step.report));
        } else {
            log.appendText("[project]");
        }
        EXPECT_EQ(log.sampleCount(), step.samplesAfter) << log.lineCount();
    }
    log.clear();
    // clear resets the count, and the next sample starts again at 1.
    EXPECT_EQ(log.sampleCount(), 0u);
    log.appendReport(sample);
    EXPECT_EQ(log.sampleCount(), 1u);
}

}  // namespace
}  // namespace quor
