// The headless CSV export, on a table of awkward lines, and the streaming reader's file faults.
#include "recording/waveform_csv.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "recording/waveform_file.h"
#ifndef _WIN32
#include "tests/support/small_tmpfs.h"
#endif
#include "tests/support/temp_dir.h"

namespace quor {
namespace {

// A data line: report id 00, filler up to offset 14, then the 16 values as four hex digits each.
std::string dataLine(const std::vector<unsigned>& values, std::size_t padTo = 130) {
    // The sixteen fields take characters 14 to 77, so a line is 78 characters long before padding.
    std::string line = "003B0000570000";
    for (std::size_t k = 0; k < 16; ++k) {
        char field[8];
        std::snprintf(field, sizeof field, "%04X",
                      k < values.size() ? values[k] : unsigned(100 + k));
        line += field;
    }
    // Pads with '0' but never shortens. A padTo below 78 keeps all the fields, and the default
    // gives the 130 characters of a saved report line.
    line.resize(std::max(line.size(), padTo), '0');
    return line;
}

// Expected CSV row: the sample number n, then the sixteen values in decimal, comma separated,
// ending in a bare LF.
std::string csvRow(std::uint64_t n, const std::vector<unsigned>& values) {
    std::string row = std::to_string(n);
    for (std::size_t k = 0; k < 16; ++k) {
        row += ',' + std::to_string(k < values.size() ? values[k] : unsigned(100 + k));
    }
    return row + '\n';
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string header = std::string(waveformCsvHeader) + '\n';

TEST(ExportCsv, TableOfAwkwardLines) {
    std::string lower = dataLine({0xABC});
    // Every hex letter becomes lower case, so a line in lower case must still parse.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string nonHexValue = dataLine({1});
    // Character 20 lies in the second value field (characters 18 to 21), so a value breaks while
    // the report id stays good.
    nonHexValue[20] = 'g';
    std::string nonHexId = dataLine({1});
    nonHexId[0] = 'x';

    struct Line {
        std::string text;
        bool accepted;
        std::vector<unsigned> values;  // as exported
    };
    const std::vector<Line> lines{
        {dataLine({0xF123, 0xEFFF}), true, {0, 0xEFFF}},  // 0xF000 and up before any: 0
        {dataLine({7, 0xF000}), true, {7, 0xEFFF}},       // ... after one: the last accepted
        {"", false, {}},
        {"[project]", false, {}},
        {dataLine({1}).substr(0, 77), false, {}},            // one short of the last value
        {dataLine({0x0102}).substr(0, 78), true, {0x0102}},  // just the fields
        {dataLine({3}, 200), true, {3}},                     // longest accepted
        {dataLine({4}, 201), false, {}},
        {dataLine({5}, 100'000), false, {}},  // far too long, held only in part
        {nonHexValue, false, {}},
        {nonHexId, false, {}},
        {"01" + dataLine({9}).substr(2), false, {}},  // another report id
        {lower, true, {0xABC}},
        {dataLine({0xFFFF}), true, {0xABC}},
        {"   " + dataLine({9}), false, {}},  // shifted fields
    };
    std::string file;
    std::string want = header;
    std::uint64_t n = 0;
    int skipped = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Line ends rotate through CR LF, LF and CR. The empty third entry follows "[project]\n"
        // with a lone CR, and LF then CR is two line ends, so it still counts as one skipped line.
        file += lines[i].text + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        if (lines[i].accepted) {
            // Rows are numbered by accepted lines only, so skipped lines leave no gap.
            want += csvRow(++n, lines[i].values);
        } else {
            ++skipped;
        }
    }
    file += dataLine({42});  // last line without an end
    want += csvRow(++n, {42});

    TempDir dir;
    // The byte order mark sits in front of a line that want counts as accepted, so the export must
    // drop the mark and not read it as part of the report id.
    writeFile(dir.path() / "in.txt", "\xEF\xBB\xBF" + file);
    std::ostringstream out;
    // An output name of "-" sends the CSV to the given stream.
    const ExportCsvResult toStdout = exportCsv((dir.path() / "in.txt").string(), "-", out);
    EXPECT_TRUE(toStdout.ok());
    EXPECT_EQ(out.str(), want);
    EXPECT_EQ(toStdout.skippedLines, static_cast<std::uint64_t>(skipped));

    // To a file: the same bytes, and nothing left beside it.
    std::ostringstream none;
    const auto target = dir.path() / "out.csv";
    // A file already at the target must be replaced in full.
    writeFile(target, "old");
    const ExportCsvResult toFile =
        exportCsv((dir.path() / "in.txt").string(), target.string(), none);
    EXPECT_TRUE(toFile.ok());
    EXPECT_EQ(toFile.skippedLines, static_cast<std::uint64_t>(skipped));
    EXPECT_EQ(none.str(), "");
    EXPECT_EQ(readFile(target), want);
    // Exactly two entries, in.txt and out.csv: no temporary or partial file may stay next to the
    // target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(ExportCsv, EmptyFileGivesTheHeaderAndNoComplaint) {
    TempDir dir;
    writeFile(dir.path() / "in.txt", "");
    std::ostringstream out;
    const ExportCsvResult result = exportCsv((dir.path() / "in.txt").string(), "-", out);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(out.str(), header);
    EXPECT_EQ(result.skippedLines, 0u);
}

#ifndef _WIN32
TEST(ExportCsv, RefusesWhatItCannotReadWithExitOne) {
    TempDir dir;
    const auto fifo = dir.path() / "fifo";
    // Nothing ever opens the write end of this FIFO.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string in;
        ReadFailure failure;
    };
    const std::vector<Case> cases{
        {"missing", (dir.path() / "nope.txt").string(), ReadFailure::openFailed},
        {"folder", dir.path().string(), ReadFailure::folder},
        {"endless device", "/dev/zero", ReadFailure::notRegularFile},
        {"FIFO without a writer", fifo.string(), ReadFailure::notRegularFile},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        const ExportCsvResult result = exportCsv(c.in, "-", out);
        EXPECT_EQ(result.outcome, ExportCsvResult::Outcome::unreadableInput) << c.name;
        EXPECT_EQ(result.readError.failure, c.failure) << c.name;
        // A refused input writes nothing to the stream, not even the header.
        EXPECT_EQ(out.str(), "") << c.name;
    }

    writeFile(dir.path() / "in.txt", dataLine({1}) + "\r\n");
    std::ostringstream out;
    // The parent folder of the output does not exist, so the target cannot be created even though
    // the input reads fine.
    const ExportCsvResult result = exportCsv((dir.path() / "in.txt").string(),
                                             (dir.path() / "no-dir" / "out.csv").string(), out);
    EXPECT_EQ(result.outcome, ExportCsvResult::Outcome::unwritableOutput);
    EXPECT_NE(result.reason.find("cannot create"), std::string::npos) << result.reason;
}
#endif

#ifndef _WIN32
// Where a save would refuse its target, so does the export, for root as for the user nobody
// (owner of the folder and of the read-only file): a read-only file, and the recording itself
// under any name. The target stays as it was and one line says why.
TEST(ExportCsv, RefusesToReplaceWhatASaveKeeps) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path in = dir.path() / "in.txt";
    const std::string recording = dataLine({1}) + "\r\n";
    writeFile(in, recording);
    fs::create_directory(dir.path() / "a");
    // A relative target resolves next to the link, so link.txt names in.txt.
    fs::create_symlink("in.txt", dir.path() / "link.txt");
    // Another path to the same file, so comparing path strings alone cannot show that it is the
    // input.
    fs::create_hard_link(in, dir.path() / "hard.txt");
    const fs::path readOnly = dir.path() / "kept.csv";
    writeFile(readOnly, "kept");
    // All write bits are removed. Root could still open the file for writing, so as root this case
    // needs the export to refuse because of the permission bits.
    fs::permissions(readOnly,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The cases run as the current user. As root they also run as nobody, after every entry is
    // handed to nobody, so the read-only file belongs to whoever runs the case.
    std::vector<uid_t> users{::geteuid()};
    if (::geteuid() == 0) {
        users.push_back(test::nobodyId);
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            ASSERT_EQ(::lchown(entry.path().c_str(), test::nobodyId, test::nobodyId), 0);
        ASSERT_EQ(::chown(dir.path().c_str(), test::nobodyId, test::nobodyId), 0);
    }
    const auto entryCount = [&] {
        return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
    };
    // Each case must leave this count unchanged: no partial or temporary file may remain.
    const auto before = entryCount();

    using Outcome = ExportCsvResult::Outcome;
    struct Case {
        const char* name;
        fs::path out;
        Outcome outcome;
        const char* says;  // the writer's reason
        fs::path kept;
        std::string keeps;
    };
    // The outputIsInput cases have an empty says, which find matches at position 0, so only their
    // outcome, their kept bytes and the entry count are checked.
    const std::vector<Case> cases{
        {"the input", in, Outcome::outputIsInput, "", in, recording},
        {"a link to the input", dir.path() / "link.txt", Outcome::outputIsInput, "", in, recording},
        {"another spelling", dir.path() / "a" / ".." / "in.txt", Outcome::outputIsInput, "", in,
         recording},
        {"a hard link", dir.path() / "hard.txt", Outcome::outputIsInput, "", in, recording},
        {"read-only", readOnly, Outcome::unwritableOutput, "read-only", readOnly, "kept"},
    };
    for (const uid_t user : users) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (user == 0 ? " as root" : " as a user"));
            // The outcome number, a space, the stream text and the reason are packed into one
            // string, so a single value carries the result out of runAs.
            const std::string result = test::runAs(user, [&] {
                std::ostringstream out;
                const ExportCsvResult r = exportCsv(in.string(), c.out.string(), out);
                return std::to_string(static_cast<int>(r.outcome)) + " " + out.str() + r.reason;
            });
            // rfind from position 0 matches only at the start, so this checks that the string
            // begins with the expected outcome and a space.
            EXPECT_EQ(result.rfind(std::to_string(static_cast<int>(c.outcome)) + " ", 0), 0u)
                << result;
            EXPECT_NE(result.find(c.says), std::string::npos) << result;
            EXPECT_EQ(readFile(c.kept), c.keeps);
            EXPECT_EQ(entryCount(), before);
        }
    }
}
#endif

#ifndef _WIN32
// A disk that fills up during the export: exit 1, the reason, and the old output untouched.
TEST(ExportCsv, FullDiskKeepsTheOldOutput) {
    // A 64 KiB file system. If it cannot be set up, the test is skipped instead of failing.
    test::SmallTmpfs disk(64 * 1024);
    if (!disk.ready()) GTEST_SKIP() << disk.why();
    TempDir dir;
    std::string recording;
    // A CSV row here runs to about 70 bytes (number plus sixteen values, fifteen of them 101 to
    // 115). 2000 rows make about 140,000 bytes, over twice the disk.
    for (int i = 0; i < 2000; ++i) recording += dataLine({unsigned(i)}) + "\r\n";
    // The input lives in the ordinary temp folder, so only the output fills the small disk.
    writeFile(dir.path() / "in.txt", recording);
    const auto target = disk.path() / "out.csv";
    writeFile(target, "old");
    std::ostringstream out;
    const ExportCsvResult result =
        exportCsv((dir.path() / "in.txt").string(), target.string(), out);
    EXPECT_EQ(result.outcome, ExportCsvResult::Outcome::unwritableOutput);
    EXPECT_NE(result.reason.find("No space left on device"), std::string::npos) << result.reason;
    EXPECT_EQ(readFile(target), "old");
    // One entry, out.csv with its old bytes: nothing partial is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()),
                            std::filesystem::directory_iterator()),
              1);
}
#endif

TEST(WaveformFileReader, CountsLinesAndStopsWhenAsked) {
    TempDir dir;
    std::string file;
    for (int i = 0; i < 5000; ++i)
        file += (i % 10 == 0 ? std::string("junk") : dataLine({1})) + "\r\n";
    writeFile(dir.path() / "in.txt", file);

    WaveformValues last{};
    WaveformFileReader reader(last);
    ASSERT_EQ(reader.open(dir.path() / "in.txt"), "");
    // totalBytes is the file size, known at open before any read.
    EXPECT_EQ(reader.totalBytes(), file.size());
    std::uint64_t rows = 0;
    // Small steps, as the window takes them; stop after the third.
    for (int step = 0; step < 3; ++step) {
        // Each step reads at most 10,000 bytes and must report that the reader is not finished.
        ASSERT_TRUE(reader.step([&](const WaveformValues&) { ++rows; }, 10'000));
    }
    // Three steps end exactly at byte 30,000, even though that byte falls inside a line.
    EXPECT_EQ(reader.bytesRead(), 30'000u);
    EXPECT_EQ(rows, reader.acceptedLines());
    // 30,000 bytes hold about 25 groups of ten lines (9 × 132 + 6 = 1194 bytes each), about 225
    // rows, so 150 is a loose floor.
    EXPECT_GT(rows, 150u);

    // readAll resumes where the steps stopped. The totals show that the line split at byte 30,000
    // was neither lost nor counted twice.
    reader.readAll([&](const WaveformValues&) { ++rows; });
    EXPECT_TRUE(reader.done());
    EXPECT_EQ(reader.acceptedLines(), 4500u);
    EXPECT_EQ(reader.skippedLines(), 500u);
    EXPECT_EQ(rows, 4500u);
}

// Empty lines by the million and one line of many megabytes: skipped and counted, nothing held,
// and the line after them still read.
TEST(WaveformFileReader, HugeAndCountlessSkippedLinesCostNothing) {
    TempDir dir;
    std::string file(3'000'000, '\n');
    // This line starts with "00" but runs to 5,000,002 characters, far past the 200 that are
    // accepted, so it is skipped as one line.
    file += "00" + std::string(5'000'000, '0') + "\r\n";
    file += dataLine({77}) + "\r\n";
    writeFile(dir.path() / "in.txt", file);
    WaveformValues last{};
    WaveformFileReader reader(last);
    ASSERT_EQ(reader.open(dir.path() / "in.txt"), "");
    std::vector<WaveformValues> rows;
    // readAll returns an empty string on success.
    EXPECT_EQ(reader.readAll([&](const WaveformValues& v) { rows.push_back(v); }), "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], 77);
    // Three million empty lines plus the long one.
    EXPECT_EQ(reader.skippedLines(), 3'000'001u);
}

}  // namespace
}  // namespace quor
