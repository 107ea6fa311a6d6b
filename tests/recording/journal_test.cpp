// The recording journal: its blocks, what survives damage at the end of the file, and the waveform
// log that writes one and can take one over after a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "recording/journal_file.h"
#include "recording/journal_format.h"
#include "recording/waveform_log.h"
#include "tests/support/temp_dir.h"

namespace quor {
namespace {

using journal::Entry;
using journal::EntryKind;

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the caller reads or opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A waveform report as the kit sends it: sixteen noisy values, a few fixed bytes.
std::string noisyReport(std::mt19937& rng, std::size_t length = 65) {
    // Bytes 1 and 4 are set only when there is room. Sample k is written big-endian at 7 + 2k and
    // 8 + 2k, and only while 8 + 2k < length: a 65- or 64-byte report gets all 16, an 8-byte one
    // gets none. Sample 2, for instance, falls in 1280..1311.
    std::string r(length, '\0');
    if (length > 4) {
        r[1] = 0x3B;
        r[4] = 0x57;
    }
    for (std::size_t k = 0; k < 16 && 8 + 2 * k < length; ++k) {
        const auto v = static_cast<std::uint16_t>(1200 + 40 * k + rng() % 32);
        r[7 + 2 * k] = static_cast<char>(v >> 8);
        r[8 + 2 * k] = static_cast<char>(v & 0xFF);
    }
    return r;
}

// One text line, then the given number of reports. The same seed gives the same entries, so blocks
// can be rebuilt for comparison.
std::vector<Entry> someEntries(unsigned seed, std::size_t reports) {
    std::mt19937 rng(seed);
    std::vector<Entry> entries;
    entries.push_back({EntryKind::text, "[project] line " + std::to_string(seed)});
    for (std::size_t i = 0; i < reports; ++i)
        entries.push_back({EntryKind::report, noisyReport(rng)});
    return entries;
}

// Encodes all entries as one block. firstEntry is the journal-wide number of the block's first
// entry, which is stored in the header.
std::string encode(const std::vector<Entry>& entries, std::uint64_t firstEntry) {
    journal::BlockBuilder builder;
    for (const Entry& e : entries) builder.add(e.kind, e.bytes);
    return builder.finish(firstEntry);
}

TEST(JournalFormat, BlocksGiveBackTheirEntriesExactly) {
    std::mt19937 rng(7);
    std::vector<Entry> mixed;
    // The entries cover a set-up, an empty text, a text ending in a carriage return, odd report
    // lengths including 0 and 200, and every byte value 0..255.
    mixed.push_back({EntryKind::setUp, R"({"chipModel":"QuorK3A"})"});
    mixed.push_back({EntryKind::text, ""});
    for (int i = 0; i < 300; ++i) mixed.push_back({EntryKind::report, noisyReport(rng)});
    mixed.push_back({EntryKind::text, "a text between reports\r"});
    for (std::size_t length : {64u, 8u, 1u, 0u, 200u, 65u}) {
        mixed.push_back({EntryKind::report, noisyReport(rng, length)});
    }
    std::string allBytes;
    for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
    mixed.push_back({EntryKind::report, allBytes});

    const std::vector<std::vector<Entry>> cases = {
        {{EntryKind::report, std::string(65, '\0')}},
        {{EntryKind::text, "only a text"}},
        mixed,
    };
    for (const auto& entries : cases) {
        const std::string block = encode(entries, 41);
        const auto header = journal::parseBlockHeader(block);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->firstEntry, 41u);
        EXPECT_EQ(header->entryCount, entries.size());
        const auto decoded = journal::decodeBlock(block);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, entries);
    }
}

TEST(JournalFormat, NoisyReportsTakeAFractionOfTheirBytes) {
    // 32 equally likely noise values per sample: five bits of 16 are all a sample can cost.
    const std::vector<Entry> entries = someEntries(3, 500);
    const std::string block = encode(entries, 0);
    // 500 reports of 16 samples make 8000 samples. The whole block, text and fixed bytes included,
    // must cost under 0.8 bytes per sample.
    const double perSample = static_cast<double>(block.size()) / (500.0 * 16);
    EXPECT_LT(perSample, 0.8);
}

TEST(JournalFormat, HeadRoundTripsAndRefusesDamage) {
    const journal::Head head{1765660000123, R"({"reportRate":1000})"};
    const std::string bytes = journal::encodeHead(head);
    // The trailing bytes check that the parser stops at the head's own length and reports that
    // length.
    const auto parsed = journal::parseHead(bytes + "more");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->head, head);
    EXPECT_EQ(parsed->length, bytes.size());
    // Every prefix shorter than the head must be refused, as must a single flipped bit at any
    // position.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(journal::parseHead(bytes.substr(0, cut))) << cut;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        EXPECT_FALSE(journal::parseHead(damaged)) << at;
    }
}

// A journal of five blocks, as a writer leaves it.
struct JournalFixture {
    TempDir dir;
    std::filesystem::path path;
    std::vector<std::vector<Entry>> blocks;
    // Six offsets for five blocks. The first equals the head's length, since block 0 follows the
    // head directly.
    std::vector<std::size_t> blockStarts;  // file offsets, and the file's end last
    std::string bytes;

    JournalFixture() {
        std::string error;
        auto file = journal::JournalFile::create(dir.path(), {1765660000000, "{}"}, error);
        EXPECT_TRUE(file) << error;
        std::uint64_t entries = 0;
        // Block b holds one text line and 40 + 30b reports, so blocks have 41, 71, 101, 131 and
        // 161 entries. Their first entry numbers are 0, 41, 112, 213 and 344.
        for (unsigned b = 0; b < 5; ++b) {
            blocks.push_back(someEntries(b, 40 + 30 * b));
            blockStarts.push_back(file->size());
            EXPECT_TRUE(file->append(encode(blocks.back(), entries), error)) << error;
            entries += blocks.back().size();
        }
        blockStarts.push_back(file->size());
        path = file->path();
        file.reset();  // closed without removing: as a killed process leaves it
        bytes = readFile(path);
    }

    // The entries a reader takes from `damaged`, in order.
    std::vector<Entry> recovered(const std::string& damaged, bool* wasDamaged = nullptr) const {
        // Each call overwrites the same file in the fixture's folder, so cases do not leave files
        // behind.
        const auto target = dir.path() / "damaged.qtj";
        writeFile(target, damaged);
        journal::JournalReader reader;
        EXPECT_EQ(reader.open(target), "");
        std::vector<Entry> all;
        std::vector<Entry> entries;
        while (reader.next(entries)) all.insert(all.end(), entries.begin(), entries.end());
        if (wasDamaged) *wasDamaged = reader.damaged();
        return all;
    }

    // The expected result when exactly the first n blocks survive.
    std::vector<Entry> firstBlocks(std::size_t n) const {
        std::vector<Entry> all;
        for (std::size_t b = 0; b < n; ++b)
            all.insert(all.end(), blocks[b].begin(), blocks[b].end());
        return all;
    }
};

TEST(JournalDamage, ACutAnywhereInTheLastTwoBlocksKeepsTheBlocksBeforeIt) {
    JournalFixture fx;
    bool damaged = true;
    EXPECT_EQ(fx.recovered(fx.bytes, &damaged), fx.firstBlocks(5));
    EXPECT_FALSE(damaged);
    // Every cut from block 3's start to one byte before the end is tried. Cutting inside block 3
    // keeps three blocks, and cutting inside block 4 keeps four.
    for (std::size_t cut = fx.blockStarts[3]; cut < fx.blockStarts[5]; ++cut) {
        const std::size_t intact = cut < fx.blockStarts[4] ? 3 : 4;
        ASSERT_EQ(fx.recovered(fx.bytes.substr(0, cut), &damaged), fx.firstBlocks(intact)) << cut;
        // A cut that falls exactly on a block start is a clean end, not damage. For example, a cut
        // at blockStarts[3] leaves three whole blocks.
        EXPECT_EQ(damaged, cut != fx.blockStarts[intact]) << cut;
    }
}

TEST(JournalDamage, DamagedOrForeignBlocksEndTheJournalThere) {
    JournalFixture fx;
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t intactBlocks;
    };
    std::vector<Case> cases;
    for (std::size_t b = 0; b < 5; ++b) {
        // A bit flipped in the header, in the compressed bytes and in the last byte.
        for (std::size_t at :
             {fx.blockStarts[b] + 5, fx.blockStarts[b] + 24,
              (fx.blockStarts[b] + fx.blockStarts[b + 1]) / 2, fx.blockStarts[b + 1] - 1}) {
            std::string bytes = fx.bytes;
            bytes[at] = static_cast<char>(bytes[at] ^ 0x04);
            cases.push_back({"flipped bit", bytes, b});
        }
    }
    // A power cut: the last block's place holds zeros, or zeros follow the journal.
    std::string zeroed = fx.bytes;
    // Zeros from block 4's start keep four blocks, while zeros or garbage appended after the end
    // keep all five.
    std::fill(zeroed.begin() + static_cast<long>(fx.blockStarts[4]), zeroed.end(), '\0');
    cases.push_back({"last block zeroed", zeroed, 4});
    cases.push_back({"zeros after the end", fx.bytes + std::string(4096, '\0'), 5});
    // Garbage after the end, and block 3 repeated where block 4 should be.
    cases.push_back({"garbage after the end", fx.bytes + "QJB1garbage", 5});
    // Block 3's bytes are intact here but stand where block 4 belongs, and the reader must still
    // stop before them.
    cases.push_back({"a block out of place",
                     fx.bytes.substr(0, fx.blockStarts[4]) +
                         fx.bytes.substr(fx.blockStarts[3], fx.blockStarts[4] - fx.blockStarts[3]),
                     4});
    for (const Case& c : cases) {
        EXPECT_EQ(fx.recovered(c.bytes), fx.firstBlocks(c.intactBlocks)) << c.what;
    }
}

TEST(JournalDamage, AJournalWithoutItsHeadIsRefused) {
    JournalFixture fx;
    // The head's length is where block 0 starts. The cases are an empty file, a head one byte
    // short, blocks with no head, and a zeroed head; both open and summarize must report an error
    // for each.
    const std::size_t headLength = fx.blockStarts[0];
    const auto target = fx.dir.path() / "headless.qtj";
    for (const std::string& bytes :
         {std::string(), fx.bytes.substr(0, headLength - 1), fx.bytes.substr(headLength),
          std::string(headLength, '\0') + fx.bytes.substr(headLength)}) {
        writeFile(target, bytes);
        journal::JournalReader reader;
        EXPECT_NE(reader.open(target), "");
        std::string error;
        EXPECT_FALSE(journal::summarize(target, error));
        EXPECT_NE(error, "");
    }
}

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// Fills a log as a recording does: project lines, then reports, on a clock the test moves.
struct RecordingFixture {
    TempDir dir;
    // The test's clock. record advances it by one millisecond per report.
    std::int64_t nowMs = 0;
    WaveformLog log{dir.path()};
    std::mt19937 rng{11};

    RecordingFixture() {
        // The clock is installed before anything is logged, so every timestamp and flush decision
        // follows nowMs.
        log.setClockForTesting([this] { return nowMs; });
        log.setSetUp(R"({"chipModel":"QuorK3A"})");
        log.appendText("[Project]\r\nModel=QuorK3A");
    }
    void record(int reports) {
        for (int i = 0; i < reports; ++i, ++nowMs) log.appendReport(bytesOf(noisyReport(rng)));
    }
    // The journal as a kill would leave it: a copy that no process holds.
    std::filesystem::path leftBehind(const std::string& name = "left.qtj") {
        // The copy sits in its own subfolder, so abandonedJournals on that folder sees it and not
        // the live journal.
        const auto copy = dir.path() / "left" / name;
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(log.journalPath(), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        return copy;
    }
    // What a journal gives back now, read from a copy so that the journal stays as it is.
    std::unique_ptr<WaveformLog> readBack(const std::filesystem::path& journal) {
        // Each read gets a new numbered name, because copy_file without overwrite fails on an
        // existing file.
        const auto copy = dir.path() / ("read-" + std::to_string(copies++) + ".qtj");
        std::filesystem::copy_file(journal, copy);
        auto log = std::make_unique<WaveformLog>();
        EXPECT_EQ(log->adoptJournal(copy, {}, true), "");
        return log;
    }
    int copies = 0;
    std::vector<std::string> lines(const WaveformLog& l, std::size_t count) const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < count; ++i) out.push_back(l.line(i));
        return out;
    }
};

// The one report is logged at 0 and the clock then stands at 1. At flushIntervalMs - 1 nothing is
// due; one more millisecond reaches flushIntervalMs and the journal file appears.
TEST(JournalRecording, ReportsReachTheJournalWithinHalfASecond) {
    RecordingFixture fx;
    fx.record(1);
    EXPECT_EQ(fx.log.journalPath(), "");  // nothing written yet
    fx.nowMs += WaveformLog::flushIntervalMs - 2;
    fx.log.flushIfDue();
    EXPECT_EQ(fx.log.journalPath(), "");
    fx.nowMs += 1;
    fx.log.flushIfDue();
    ASSERT_NE(fx.log.journalPath(), "");

    // While reports flow, each one is in a block by the time one half second later is logged.
    fx.record(1800);
    const auto back = fx.readBack(fx.log.journalPath());
    // At one report per millisecond, an interval's worth of unflushed reports is at most
    // flushIntervalMs lines, so the read-back can lag by that much.
    EXPECT_GE(back->lineCount(), fx.log.lineCount() - WaveformLog::flushIntervalMs);
    EXPECT_EQ(fx.lines(*back, back->lineCount()), fx.lines(fx.log, back->lineCount()));
}

TEST(JournalRecording, AJournalLeftBehindComesBackAsTheSameLogAndTheSameSave) {
    RecordingFixture fx;
    fx.record(3000);
    // The set-up changes midway, and the summary and the adopted log must show the last one.
    fx.log.setSetUp(R"({"chipModel":"QuorK3A","reportRate":1000})");
    fx.record(2500);
    fx.log.flushJournal();
    const auto left = fx.leftBehind();

    const auto abandoned = journal::abandonedJournals(left.parent_path());
    ASSERT_EQ(abandoned.size(), 1u);
    // The live journal is still held by fx.log, so its folder reports nothing abandoned.
    EXPECT_TRUE(journal::abandonedJournals(fx.dir.path()).empty());  // the live one is held
    std::string error;
    const auto summary = journal::summarize(left, error);
    ASSERT_TRUE(summary) << error;
    EXPECT_EQ(summary->reports, 5500u);
    EXPECT_EQ(summary->samples, 5500u);
    EXPECT_EQ(summary->lastSetUp, R"({"chipModel":"QuorK3A","reportRate":1000})");
    EXPECT_FALSE(summary->damaged);

    WaveformLog back(fx.dir.path());
    ASSERT_EQ(back.adoptJournal(left), "");
    EXPECT_EQ(back.setUp(), summary->lastSetUp);
    EXPECT_EQ(back.sampleCount(), fx.log.sampleCount());
    ASSERT_EQ(back.lineCount(), fx.log.lineCount());
    EXPECT_EQ(fx.lines(back, back.lineCount()), fx.lines(fx.log, fx.log.lineCount()));
    // Both logs are saved and compared byte for byte.
    ASSERT_EQ(back.save(fx.dir.path() / "back.txt"), "");
    ASSERT_EQ(fx.log.save(fx.dir.path() / "original.txt"), "");
    EXPECT_EQ(readFile(fx.dir.path() / "back.txt"), readFile(fx.dir.path() / "original.txt"));

    // Taken over, the journal is held again and what is logged next joins it.
    EXPECT_TRUE(journal::abandonedJournals(left.parent_path()).empty());
    back.appendText("after the recovery");
    back.flushJournal();
    const auto again = fx.readBack(left);
    ASSERT_EQ(again->lineCount(), fx.log.lineCount() + 1);
    EXPECT_EQ(again->line(again->lineCount() - 1), "after the recovery");
}

TEST(JournalRecording, ACutJournalComesBackUpToItsLastIntactBlock) {
    RecordingFixture fx;
    for (int block = 0; block < 4; ++block) {
        fx.record(400);
        // Each flush ends a block, giving four blocks of 400 reports, with the two text lines in
        // the first.
        fx.log.flushJournal();
    }
    const auto left = fx.leftBehind();
    const std::string bytes = readFile(left);
    // Dropping the last seven bytes damages only the fourth block, leaving 1200 reports.
    writeFile(left, bytes.substr(0, bytes.size() - 7));
    WaveformLog back(fx.dir.path());
    ASSERT_EQ(back.adoptJournal(left), "");
    ASSERT_EQ(back.lineCount(), 2u + 1200u);  // two text lines, three whole blocks of reports
    EXPECT_EQ(fx.lines(back, back.lineCount()), fx.lines(fx.log, back.lineCount()));
    // The damaged tail is gone from the file, so that what is appended follows the intact part.
    back.appendText("next");
    back.flushJournal();
    const auto again = fx.readBack(left);
    ASSERT_EQ(again->lineCount(), 2u + 1200u + 1u);
    EXPECT_EQ(again->line(1202), "next");
}

TEST(JournalRecording, ClearingOrEndingTheLogRemovesItsJournal) {
    TempDir dir;
    std::filesystem::path path;
    {
        WaveformLog log(dir.path());
        log.appendReport(std::vector<std::uint8_t>(65, 1));
        log.flushJournal();
        path = log.journalPath();
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_TRUE(journal::inUse(path));
        // clear deletes the journal file. The next report starts a new journal, so the path is
        // read again.
        log.clear();
        EXPECT_FALSE(std::filesystem::exists(path));
        log.appendReport(std::vector<std::uint8_t>(65, 2));
        log.flushJournal();
        path = log.journalPath();
        ASSERT_TRUE(std::filesystem::exists(path));
    }
    // Destroying the log at the end of the scope removed its journal, and no other file is left in
    // the folder.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(JournalRecording, AFullDiskEndsTheJournalWithItsIntactBlocks) {
    RecordingFixture fx;
    fx.record(1000);
    fx.log.flushJournal();
    const std::uint64_t before = fx.log.journalBytes();
    // The fault lets 100 more bytes through. The next block is larger than that, so its write
    // fails.
    journal::JournalFile::failWritesAfterForTesting(100);
    fx.record(1000);
    fx.log.flushJournal();
    journal::JournalFile::failWritesAfterForTesting(std::nullopt);
    EXPECT_NE(fx.log.spillError(), "");
    // The file keeps its size from before the failed block, with no partial block appended.
    EXPECT_EQ(std::filesystem::file_size(fx.log.journalPath()), before);  // no half block
    fx.record(10);
    // Two text lines plus 2010 reports remain in memory, while the journal still holds only the
    // first 1000 reports.
    EXPECT_EQ(fx.log.lineCount(), 2u + 2010u);  // the rest stays in memory

    EXPECT_EQ(fx.readBack(fx.log.journalPath())->lineCount(), 2u + 1000u);
}

}  // namespace
}  // namespace quor
