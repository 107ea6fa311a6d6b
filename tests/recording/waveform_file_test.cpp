/*
 * Tests how saved waveform text turns back into values. parseWaveformLine decides per line between
 * skip and sixteen values, importWaveformLine replaces values from 0xF000 up with remembered ones,
 * readTextLines splits a file at every kind of line end, and importWaveformFile reads a saved
 * WaveformLog end to end. Test lines are made by WaveformLog itself from a 65-byte report, so the
 * parser is held to the exact text the log writes. A WaveformValues passed by reference carries
 * the last accepted values from line to line and from one import to the next.
 */
#include "recording/waveform_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "recording/waveform_log.h"
#include "tests/support/temp_dir.h"

namespace quor {
namespace {

// A 65-byte waveform report carrying `values` as channels 0..15 (bytes 7 + 2k, 8 + 2k).
std::vector<std::uint8_t> waveformReport(const WaveformValues& values) {
    // The hex line holds two characters per byte, 130 in all. Value k's high byte at index 7 + 2k
    // lands at character 14 + 4k, so the last value ends at character 77.
    std::vector<std::uint8_t> bytes(65, 0);
    bytes[1] = 0x3B;
    bytes[4] = 0x57;
    for (std::size_t k = 0; k < 16; ++k) {
        // Big-endian: 0x0123 gives byte 0x01 and then 0x23, read back as "0123".
        bytes[7 + 2 * k] = static_cast<std::uint8_t>(values[k] >> 8);
        bytes[8 + 2 * k] = static_cast<std::uint8_t>(values[k] & 0xFF);
    }
    bytes[64] = 0x5C;
    return bytes;
}

std::string lineOf(const WaveformValues& values) {
    // A log with no folder; only its first line, the report in the log's own hex, is used.
    WaveformLog log;
    log.appendReport(waveformReport(values));
    return log.line(0);
}

WaveformValues ramp(std::uint16_t start) {
    WaveformValues v{};
    // Channel k gets start + 0x111·k, so ramp(0x0123) runs from 0x0123 to 0x1122. For any start up
    // to 2999 every value stays below 0xF000, so import replaces none of them.
    for (std::size_t k = 0; k < 16; ++k) v[k] = static_cast<std::uint16_t>(start + 0x111 * k);
    return v;
}

// The line is taken by value, so the caller's string stays as it was.
std::string withChar(std::string line, std::size_t at, char c) {
    line[at] = c;
    return line;
}

TEST(WaveformLine, DecidesSkipOrValues) {
    const WaveformValues values = ramp(0x0123);
    const std::string good = lineOf(values);
    ASSERT_EQ(good.size(), 130u);
    std::string lower = good;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    struct Case {
        const char* name;
        std::string line;
        bool accepted;
    };
    // Character 5 lies in the header before the values and 78 is the first one after them, so
    // neither is checked. Character 77 is the last digit of the last value, so 77 characters is
    // too short. 200 is 130 + 70.
    const std::vector<Case> cases{
        {"a saved report line", good, true},
        {"lower-case digits", lower, true},
        {"only the used fields (78 characters)", good.substr(0, 78), true},
        {"77 characters", good.substr(0, 77), false},
        {"empty", "", false},
        {"report id 01", withChar(good, 1, '1'), false},
        {"report id A0", withChar(good, 0, 'A'), false},
        {"report id not hex", withChar(good, 1, 'G'), false},
        {"blank in report id", withChar(good, 0, ' '), false},
        {"non-hex in the first value", withChar(good, 14, 'x'), false},
        {"non-hex in the last value", withChar(good, 77, 'Z'), false},
        {"non-hex in the unused header", withChar(good, 5, '?'), true},
        {"non-hex after the values", withChar(good, 78, '#'), true},
        {"longest accepted (200 characters)", good + std::string(70, 'F'), true},
        {"201 characters", good + std::string(71, '0'), false},
        {"project text", "[Quor project]", false},
        {"generated program text starting with 00",
         "00 this line is program text and is long enough to reach past character 78 of the line",
         false},
    };
    for (const Case& c : cases) {
        const std::optional<WaveformValues> parsed = parseWaveformLine(c.line);
        EXPECT_EQ(parsed.has_value(), c.accepted) << c.name;
        // Values are compared only where a line is both expected and found accepted.
        if (parsed && c.accepted) {
            EXPECT_EQ(*parsed, values) << c.name;
        }
    }
}

TEST(WaveformLine, ReadsValuesBigEndianAtTheirOffsets) {
    // Report id and twelve filler digits, then the values with no padding: the 78-character
    // minimum.
    std::string line = "00" + std::string(12, '0');
    for (int k = 0; k < 16; ++k) {
        char field[5];
        // Each digit position gets its own pattern, for example 0xE110 for k = 14 and 0x0111 for k
        // = 15, so a swapped byte or shifted field changes the result. k % 15 keeps the top digit
        // at E or lower.
        std::snprintf(field, sizeof field, "%04X", 0x1000 * (k % 15) + 0x0102 + k);
        line += field;
    }
    const std::optional<WaveformValues> parsed = parseWaveformLine(line);
    ASSERT_TRUE(parsed);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ((*parsed)[static_cast<std::size_t>(k)], 0x1000 * (k % 15) + 0x0102 + k) << k;
    }
}

TEST(WaveformLine, ValuesFromF000OnShowTheLastAcceptedValue) {
    WaveformValues last{};
    WaveformValues v = ramp(0x0100);

    v[0] = 0xF123;  // first import since start: the last value is still 0
    v[1] = 0xEFFF;  // highest real value
    auto got = importWaveformLine(lineOf(v), last);
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)[0], 0);
    EXPECT_EQ((*got)[1], 0xEFFF);
    EXPECT_EQ((*got)[2], v[2]);

    v[0] = 0x0456;
    v[1] = 0xF000;
    got = importWaveformLine(lineOf(v), last);
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)[0], 0x0456);
    // 0xF000 is already replaced, and channel 1 shows the 0xEFFF remembered from the first import.
    EXPECT_EQ((*got)[1], 0xEFFF);

    // A skipped line changes nothing, also not the remembered values.
    const WaveformValues before = last;
    EXPECT_FALSE(importWaveformLine(withChar(lineOf(ramp(7)), 1, '1'), last));
    EXPECT_EQ(last, before);

    v[0] = 0xFFFF;
    got = importWaveformLine(lineOf(v), last);
    ASSERT_TRUE(got);
    // 0xFFFF is replaced too, by the 0x0456 that the rejected line in between left alone.
    EXPECT_EQ((*got)[0], 0x0456);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::vector<std::string> linesOf(const std::filesystem::path& path, std::string* error = nullptr) {
    std::vector<std::string> lines;
    // Each line is copied into its own string. The return value is the error, empty on success.
    const std::string e = readTextLines(path, [&](std::string_view l) { lines.emplace_back(l); });
    if (error) *error = e;
    return lines;
}

TEST(WaveformFileReader, SplitsLinesAtEveryLineEnd) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A line end at the very end adds no empty line. LF then CR is two ends, while CR then LF is
    // one.
    const std::vector<Case> cases{
        {"empty file", "", {}},
        {"CR LF after every line", "a\r\nb\r\n", {"a", "b"}},
        {"no end on the last line", "a\r\nb", {"a", "b"}},
        {"LF only", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"UTF-8 byte order mark",
         "\xEF\xBB\xBF"
         "00AB\r\n",
         {"00AB"}},
    };
    for (const Case& c : cases) {
        const auto path = dir.path() / "f.txt";
        writeFile(path, c.bytes);
        std::string error;
        EXPECT_EQ(linesOf(path, &error), c.lines) << c.name;
        EXPECT_EQ(error, "") << c.name;
    }
}

TEST(WaveformFileReader, CrLfAcrossReadBlocksIsOneLineEnd) {
    TempDir dir;
    const auto path = dir.path() / "f.txt";
    // The reader takes 1 MiB at a time; put the CR as the last byte of the first block.
    const std::size_t block = 1024 * 1024;
    // The CR sits at index 1,048,575, the last byte of the first block, and the LF starts the next
    // block. Read as one line end this gives two lines, not three.
    std::string bytes(block - 1, 'A');
    bytes += "\r\nB\r\n";
    writeFile(path, bytes);
    const auto lines = linesOf(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), waveformLineKeep);  // cut, not kept whole
    EXPECT_EQ(lines[1], "B");
}

TEST(WaveformFileReader, MissingFileReportsTheError) {
    TempDir dir;
    std::string error;
    EXPECT_TRUE(linesOf(dir.path() / "nope.txt", &error).empty());
    EXPECT_NE(error.find("nope.txt"), std::string::npos) << error;
}

TEST(WaveformFile, SavedLogImportsBack) {
    TempDir dir;
    WaveformLog log(dir.path());
    // This text line and the empty one after report 1500 are skipped, so 3002 saved lines give
    // 3000 rows.
    log.appendText("project text left in the log");
    std::vector<WaveformValues> sent;
    for (unsigned i = 0; i < 3000; ++i) {
        WaveformValues v = ramp(static_cast<std::uint16_t>(i));
        // Matches reports 7, 507, … 2507: six rows whose channel 3 import must replace.
        if (i % 500 == 7) v[3] = 0xF0F0;  // not a sample
        log.appendReport(waveformReport(v));
        sent.push_back(v);
        if (i == 1500) log.appendText("");
    }
    const auto path = dir.path() / "VuveZaruzChanel.txt";
    ASSERT_EQ(log.save(path), "");

    WaveformValues last{};
    last[3] = 0x0777;  // carried over from an earlier import
    std::vector<WaveformValues> got;
    std::uint64_t progressDone = 0;
    std::uint64_t progressTotal = 0;
    const std::string error = importWaveformFile(
        path, last, [&](const WaveformValues& v) { got.push_back(v); },
        [&](std::uint64_t done, std::uint64_t total) {
            progressDone = done;
            progressTotal = total;
        });
    EXPECT_EQ(error, "");
    // Progress counts bytes out of the file size, and its last call reaches the total.
    EXPECT_EQ(progressTotal, std::filesystem::file_size(path));
    EXPECT_EQ(progressDone, progressTotal);

    ASSERT_EQ(got.size(), sent.size());
    std::uint16_t expected3 = 0x0777;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Channel 3 should show the last sent value below 0xF000; row 507 shows 506 + 0x333.
        // Reports 0 to 6 come first, so the carried 0x0777 is replaced before the first 0xF0F0.
        if (sent[i][3] < 0xF000) expected3 = sent[i][3];
        WaveformValues want = sent[i];
        want[3] = expected3;
        ASSERT_EQ(got[i], want) << "line " << i;
    }
    // Report 2999 has no 0xF0F0, so last ends equal to it.
    EXPECT_EQ(last, sent.back());
}

}  // namespace
}  // namespace quor
