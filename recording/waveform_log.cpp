/*
 * Keeps an in-memory index of a log made of raw reports and text lines. It spills the reports'
 * bytes to a journal file in blocks and reads them back to show a line, visit lines or save the
 * log as hex text. Lines are grouped into runs: consecutive text lines, or consecutive reports of
 * one length. A run's start is an index into texts_ for text, or a byte offset in the stream of
 * all report bytes for reports. Bytes below flushedBytes_ live in journal blocks, found through
 * blocks_ and read through a one-block cache. The rest wait in pending_ until flushPending writes
 * them, together with any set-ups given meanwhile. After a journal failure, spillError_ stops
 * further journaling and caps pending_. adoptJournal rebuilds the same state from an existing
 * journal.
 */
#include "recording/waveform_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/atomic_file.h"
#include "base/background_file_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recording/journal_file.h"
#include "recording/journal_format.h"

namespace quor {

namespace {

// A journal block holds at most about this many bytes of reports (a second at the kit's rate).
constexpr std::size_t journalBlockBytes = 64 * 1024;
// Records read back per step of a save.
constexpr std::size_t saveRecordsPerStep = 4096;
// The save hands its text to the file in pieces of about this size.
constexpr std::size_t saveWriteBytes = 1024 * 1024;

// The two upper-case hex digits of every byte value.
struct HexPairs {
    char digits[256][2];
    constexpr HexPairs() : digits{} {
        constexpr char hex[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            // Example: b = 0x3C gives '3' and 'C'.
            digits[b][0] = hex[b >> 4];
            digits[b][1] = hex[b & 0x0F];
        }
    }
};
constexpr HexPairs hexPairs;

// Sixteen bytes at a time where SSE2 is there (every x86-64): a save formats hundreds of
// megabytes, four times faster so than through the table.
char* writeHex(char* out, const std::uint8_t* bytes, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // These turn nibbles 0..15 into ASCII. 'A' - '9' - 1 = 7 is added past 9, so 12 becomes '0' +
    // 12 + 7 = 'C'.
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i zeroDigit = _mm_set1_epi8('0');
    const __m128i pastNine = _mm_set1_epi8('A' - '9' - 1);
    // '0' + n, and the gap up to 'A' where n > 9.
    auto digits = [&](__m128i n) {
        // The signed compare is exact because nibbles are 0..15.
        const __m128i gap = _mm_and_si128(_mm_cmpgt_epi8(n, nine), pastNine);
        return _mm_add_epi8(_mm_add_epi8(n, zeroDigit), gap);
    };
    for (; i + 16 <= count; i += 16, out += 32) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // The 16-bit shift moves the neighbouring byte's low bits into each byte's top nibble. The
        // mask keeps only bits 0-3, which then hold this byte's own high nibble.
        const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), lowNibble);
        const __m128i low = _mm_and_si128(v, lowNibble);
        // Unpacking interleaves the high and low nibbles of bytes 0-7 (then 8-15) in text order,
        // so bytes 0x3C, 0x05 become "3C05".
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits(_mm_unpacklo_epi8(high, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                         digits(_mm_unpackhi_epi8(high, low)));
    }
#endif
    // Bytes left after the last full group of sixteen go through the table, as do all bytes when
    // SSE2 is absent. The returned pointer is just past the last digit written.
    for (; i < count; ++i, out += 2) std::memcpy(out, hexPairs.digits[bytes[i]], 2);
    return out;
}

void appendHex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
    const std::size_t at = out.size();
    // Two characters per byte are reserved first, so writeHex can write straight into the string.
    out.resize(at + 2 * count);
    writeHex(out.data() + at, bytes, count);
}

// A path in a message, as UTF-8 whatever the system's own form.
std::string pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string describe(std::string_view action, const std::filesystem::path& path, int error) {
    std::string text(action);
    text += " \"";
    text += pathText(path);
    text += "\": ";
    text += std::strerror(error);
    return text;
}

// The writer's reason for a failure on `path`.
std::string describe(const std::filesystem::path& path, std::string_view reason) {
    std::string text = "\"" + pathText(path) + "\": ";
    text += reason;
    return text;
}

}  // namespace

WaveformLog::WaveformLog(std::filesystem::path journalFolder)
    : journalFolder_(std::move(journalFolder)), steadyMs_([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
      }) {}

WaveformLog::~WaveformLog() {
    // The journal's remove() runs whenever the log is destroyed, just as in clear().
    if (journal_) journal_->remove();
}

void WaveformLog::setClockForTesting(std::function<std::int64_t()> steadyMs) {
    steadyMs_ = std::move(steadyMs);
}

bool WaveformLog::isSampleReport(std::span<const std::uint8_t> report) {
    // Two hex digits per byte: the sixteen values end at character 78 of the line.
    constexpr std::size_t bytesThroughLastValue = 39;
    return report.size() >= bytesThroughLastValue && report[0] == 0;
}

bool WaveformLog::takes(std::size_t bytes) const {
    // Without a spill failure every report is taken. After one, pending_ may grow only up to
    // heldAfterSpillFailure bytes.
    return spillError_.empty() || pending_.size() + bytes <= heldAfterSpillFailure;
}

std::optional<std::uint64_t> WaveformLog::nextSampleNumber(
    std::span<const std::uint8_t> report) const {
    if (!isSampleReport(report) || !takes(report.size())) return std::nullopt;
    // The sample number appendReport would assign to this report. Returns nothing when the report
    // is not a sample or would be dropped.
    return sampleCount_ + 1;
}

bool WaveformLog::appendReport(std::span<const std::uint8_t> report) {
    if (!takes(report.size())) {
        ++droppedReports_;
        return false;
    }
    // A new run starts after text or when the report length changes. Its start is the report's
    // offset in the whole report stream: flushedBytes_ 640 with 65 pending bytes gives 705.
    if (runs_.empty() || !runs_.back().isReport || runs_.back().recordLength != report.size()) {
        runs_.push_back(Run{lineCount_, 0, true, report.size(), flushedBytes_ + pending_.size()});
    }
    const std::int64_t now = steadyMs_();
    // Only the first line not yet journaled sets the timestamp, so the age test measures the
    // oldest waiting line.
    if (journaledLines_ == lineCount_) oldestPendingMs_ = now;
    pending_.insert(pending_.end(), report.begin(), report.end());
    ++runs_.back().lineCount;
    ++lineCount_;
    recording_ = true;
    if (isSampleReport(report)) ++sampleCount_;
    // Flushes at 64 KiB, or once the oldest waiting line is flushIntervalMs old. After a spill
    // failure no journal write is tried again, and the bytes stay in pending_.
    if (spillError_.empty() &&
        (pending_.size() >= journalBlockBytes || now - oldestPendingMs_ >= flushIntervalMs)) {
        flushPending();
    }
    return true;
}

// Text does not set recording_, and flushPending returns early until a report has been appended.
// Text alone therefore stays in memory; otherwise it waits for the next report or for flushIfDue.
void WaveformLog::appendText(std::string_view text) {
    auto addLine = [this](std::string_view part) {
        if (runs_.empty() || runs_.back().isReport) {
            runs_.push_back(Run{lineCount_, 0, false, 0, texts_.size()});
        }
        if (journaledLines_ == lineCount_) oldestPendingMs_ = steadyMs_();
        texts_.emplace_back(part);
        ++runs_.back().lineCount;
        ++lineCount_;
    };
    // Each CR, LF or CR LF ends a line, and whatever follows the last end is one more line. So
    // "a\r\nb" adds two lines, "a\n" adds "a" and an empty line, and empty text adds one empty
    // line.
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        addLine(text.substr(begin, i - begin));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    addLine(text.substr(begin));
}

void WaveformLog::setSetUp(std::string setUpJson) {
    // An unchanged set-up is ignored. Before a journal exists, setUp_ goes into the journal head
    // at startJournal. After that, each change is queued with the line count from which it
    // applies.
    if (setUpJson == setUp_) return;
    setUp_ = std::move(setUpJson);
    if (journal_ && spillError_.empty()) pendingSetUps_.emplace_back(lineCount_, setUp_);
}

void WaveformLog::clear() {
    // shrink_to_fit gives back the memory of a long recording, not just its contents.
    runs_.clear();
    runs_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
    lineCount_ = 0;
    sampleCount_ = 0;
    if (journal_) journal_->remove();
    journal_.reset();
    blocks_.clear();
    blocks_.shrink_to_fit();
    journalEntries_ = 0;
    journaledLines_ = 0;
    recording_ = false;
    pendingSetUps_.clear();
    // SIZE_MAX marks the block cache as empty. An old index left here would let loadBlock serve
    // records of the removed journal.
    cachedBlock_ = SIZE_MAX;
    cachedRecords_.clear();
    cachedRecords_.shrink_to_fit();
    droppedReports_ = 0;
    flushedBytes_ = 0;
    pending_.clear();
    pending_.shrink_to_fit();
    spillError_.clear();
}

std::filesystem::path WaveformLog::journalPath() const {
    return journal_ ? journal_->path() : std::filesystem::path();
}

std::uint64_t WaveformLog::journalBytes() const {
    return journal_ ? journal_->size() : 0;
}

const WaveformLog::Run& WaveformLog::runOf(std::size_t line) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), line,
                               [](std::size_t l, const Run& run) { return l < run.firstLine; });
    return *(it - 1);
}

std::string WaveformLog::line(std::size_t i) const {
    if (i >= lineCount_) return {};
    const Run& run = runOf(i);
    const std::size_t index = i - run.firstLine;
    if (!run.isReport) return texts_[run.start + index];

    std::vector<std::uint8_t> bytes(run.recordLength);
    // An unreadable journal gives an empty string, just as an index past the end does.
    if (!readRecords(run.start + index * run.recordLength, bytes.size(), bytes.data())) return {};
    std::string text;
    text.reserve(2 * bytes.size());
    appendHex(text, bytes.data(), bytes.size());
    return text;
}

bool WaveformLog::loadBlock(std::size_t block) const {
    if (cachedBlock_ == block) return true;
    // The cache is dropped first, so a failed read or decode cannot leave it naming this block
    // alongside other records.
    cachedBlock_ = SIZE_MAX;
    const StoredBlock& b = blocks_[block];
    std::string bytes(b.fileLength, '\0');
    if (!journal_ || !journal_->read(b.fileOffset, bytes.data(), bytes.size())) return false;
    const std::optional<std::vector<journal::Entry>> entries = journal::decodeBlock(bytes);
    if (!entries) return false;
    cachedRecords_.clear();
    for (const journal::Entry& e : *entries) {
        if (e.kind == journal::EntryKind::report) {
            cachedRecords_.insert(cachedRecords_.end(), e.bytes.begin(), e.bytes.end());
        }
    }
    // A block's report bytes must reach exactly the next block's recordStart, or flushedBytes_ for
    // the last block. Any other count makes the block count as unreadable.
    const std::uint64_t end =
        block + 1 < blocks_.size() ? blocks_[block + 1].recordStart : flushedBytes_;
    if (cachedRecords_.size() != end - b.recordStart) return false;
    cachedBlock_ = block;
    return true;
}

bool WaveformLog::readRecords(std::uint64_t offset, std::size_t bytes, std::uint8_t* out) const {
    // Offsets below flushedBytes_ are served from journal blocks, one cached block at a time. The
    // remainder comes from pending_, which begins at stream offset flushedBytes_.
    while (bytes > 0 && offset < flushedBytes_) {
        const auto it = std::upper_bound(
            blocks_.begin(), blocks_.end(), offset,
            [](std::uint64_t o, const StoredBlock& b) { return o < b.recordStart; });
        const auto block = static_cast<std::size_t>(it - blocks_.begin()) - 1;
        if (!loadBlock(block)) return false;
        const std::uint64_t inBlock = offset - blocks_[block].recordStart;
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(bytes, cachedRecords_.size() - inBlock));
        std::memcpy(out, cachedRecords_.data() + inBlock, n);
        out += n;
        offset += n;
        bytes -= n;
    }
    if (bytes == 0) return true;
    const std::uint64_t inPending = offset - flushedBytes_;
    // A request reaching past what was appended fails rather than reading beyond pending_.
    if (inPending + bytes > pending_.size()) return false;
    std::memcpy(out, pending_.data() + inPending, bytes);
    return true;
}

bool WaveformLog::startJournal() {
    journal::Head head;
    // The head uses wall-clock time, unlike the steady clock used for flush timing.
    head.startMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    head.setUp = setUp_;
    std::filesystem::path folder = journalFolder_;
    // An empty journalFolder_ means the system's temporary folder.
    if (folder.empty()) {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec);
    }
    std::string error;
    journal_ = journal::JournalFile::create(folder, head, error);
    if (!journal_) {
        stopJournal(error);
        return false;
    }
    return true;
}

void WaveformLog::stopJournal(std::string why) {
    // Lines not in the journal stay in memory; later ones join them there, up to a bound.
    spillError_ = std::move(why);
    // Queued set-ups are dropped because no block will carry them. setSetUp queues no more while
    // spillError_ is set.
    pendingSetUps_.clear();
}

void WaveformLog::flushIfDue() {
    // Lets a caller flush lines that have waited flushIntervalMs when no new report arrives to
    // trigger appendReport's check.
    if (journaledLines_ < lineCount_ && steadyMs_() - oldestPendingMs_ >= flushIntervalMs) {
        flushPending();
    }
}

void WaveformLog::flushJournal() {
    flushPending();
}

void WaveformLog::flushPending() {
    // Returns after a spill failure, before any report, or when every line is already journaled.
    // The journal file is created by the first flush that gets past these tests.
    if (!spillError_.empty() || !recording_ || journaledLines_ == lineCount_) return;
    if (!journal_ && !startJournal()) return;

    // The lines since the last block, in order, with the set-ups given between them.
    journal::BlockBuilder builder;
    auto setUp = pendingSetUps_.begin();
    for (std::size_t line = journaledLines_; line < lineCount_;) {
        const Run& run = runOf(line);
        const std::size_t runEnd = run.firstLine + run.lineCount;
        for (; line < runEnd; ++line) {
            // A set-up queued at line n is written before line n's entry, so it takes effect from
            // that line on. Set-ups queued after the last line are added after the loop.
            for (; setUp != pendingSetUps_.end() && setUp->first <= line; ++setUp) {
                builder.add(journal::EntryKind::setUp, setUp->second);
            }
            const std::size_t i = line - run.firstLine;
            if (!run.isReport) {
                builder.add(journal::EntryKind::text, texts_[run.start + i]);
                continue;
            }
            // pending_ begins at stream offset flushedBytes_, so subtracting it gives the report's
            // position in pending_.
            const std::uint64_t at = run.start + i * run.recordLength - flushedBytes_;
            builder.add(journal::EntryKind::report,
                        std::span(pending_.data() + at, run.recordLength));
        }
    }
    for (; setUp != pendingSetUps_.end(); ++setUp) {
        builder.add(journal::EntryKind::setUp, setUp->second);
    }
    const std::size_t entries = builder.entryCount();
    // finish receives the count of entries already journaled, taken before this block's entries
    // are added.
    const std::string block = builder.finish(journalEntries_);
    const std::uint64_t offset = journal_->size();
    std::string error;
    // On failure nothing below is updated. The lines stay unjournaled and their bytes stay in
    // pending_, now bounded by takes().
    if (!journal_->append(block, error)) {
        stopJournal(error);
        return;
    }
    // recordStart must be read before flushedBytes_ grows by this block's bytes, and fileOffset
    // must be the journal size before the append. loadBlock and readRecords find the block through
    // both.
    blocks_.push_back(StoredBlock{flushedBytes_, offset, static_cast<std::uint32_t>(block.size())});
    journalEntries_ += entries;
    journaledLines_ = lineCount_;
    pendingSetUps_.clear();
    flushedBytes_ += pending_.size();
    pending_.clear();
}

std::string WaveformLog::adoptJournal(const std::filesystem::path& path,
                                      const ProgressCallback& progress, bool readOnly) {
    // Replaces the whole current log, including clear()'s removal of its journal.
    clear();
    journal::JournalReader reader;
    if (std::string error = reader.open(path); !error.empty()) return error;
    setUp_ = reader.head().setUp;
    std::vector<journal::Entry> entries;
    // The intact size right after open marks where the first block begins. Each block's length is
    // how much that size grows across next().
    std::uint64_t offset = reader.intactBytes();
    while (reader.next(entries)) {
        blocks_.push_back(StoredBlock{flushedBytes_, offset,
                                      static_cast<std::uint32_t>(reader.intactBytes() - offset)});
        offset = reader.intactBytes();
        for (const journal::Entry& e : entries) {
            if (e.kind == journal::EntryKind::setUp) {
                // Later set-ups override the head's, so setUp_ ends as the journal's last set-up.
                setUp_ = e.bytes;
            } else if (e.kind == journal::EntryKind::text) {
                if (runs_.empty() || runs_.back().isReport) {
                    runs_.push_back(Run{lineCount_, 0, false, 0, texts_.size()});
                }
                texts_.push_back(e.bytes);
                ++runs_.back().lineCount;
                ++lineCount_;
            } else {
                if (runs_.empty() || !runs_.back().isReport ||
                    runs_.back().recordLength != e.bytes.size()) {
                    // Report bytes are not kept in memory. Runs record only their stream offsets,
                    // and later reads go through blocks_.
                    runs_.push_back(Run{lineCount_, 0, true, e.bytes.size(), flushedBytes_});
                }
                flushedBytes_ += e.bytes.size();
                ++runs_.back().lineCount;
                ++lineCount_;
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(e.bytes.data());
                if (isSampleReport(std::span(bytes, e.bytes.size()))) ++sampleCount_;
            }
        }
        journalEntries_ += entries.size();
        if (progress) progress(reader.intactBytes(), reader.fileBytes());
    }
    std::string error;
    journal_ = readOnly ? journal::JournalFile::openToRead(path, reader.intactBytes(), error)
                        : journal::JournalFile::reopen(path, reader.intactBytes(), error);
    if (!journal_) {
        // On failure the rebuilt index is discarded and the log is left empty.
        clear();
        return error;
    }
    // Every adopted line is already in the journal. recording_ lets later reports flush into it.
    journaledLines_ = lineCount_;
    recording_ = lineCount_ > 0;
    // A read-only journal is marked as a spill failure, so flushPending never writes and new
    // reports are held in memory up to the bound.
    if (readOnly) spillError_ = "the journal is only read";
    return {};
}

bool WaveformLog::visitLines(std::size_t first, std::size_t count, const LineVisitor& visit) const {
    // Clamping count to lineCount_ first keeps first + count from overflowing. Example: first = 5
    // and count = SIZE_MAX with 100 lines give end 100.
    const std::size_t end = std::min(lineCount_, first + std::min(count, lineCount_));
    std::vector<std::uint8_t> records;
    for (std::size_t next = first; next < end;) {
        const Run& run = runOf(next);
        const std::size_t index = next - run.firstLine;
        const std::size_t runEnd = std::min(run.firstLine + run.lineCount, end);
        // Each call gets either a report's bytes with empty text, or a text line with an empty
        // span.
        if (!run.isReport) {
            for (std::size_t i = index; next < runEnd; ++i, ++next)
                visit({}, texts_[run.start + i]);
            continue;
        }
        // Reports are read in chunks of at most saveRecordsPerStep records, so the buffer stays
        // bounded. A failed read stops the visit and returns false.
        const std::size_t n = std::min(runEnd - next, saveRecordsPerStep);
        records.resize(n * run.recordLength);
        if (!readRecords(run.start + index * run.recordLength, records.size(), records.data())) {
            return false;
        }
        for (std::size_t r = 0; r < n; ++r) {
            visit(std::span(records.data() + r * run.recordLength, run.recordLength), {});
        }
        next += n;
    }
    return true;
}

std::string WaveformLog::save(const std::filesystem::path& path,
                              const ProgressCallback& progress) const {
    // commit at the end runs only when every earlier step succeeded. A failed save returns its
    // message without committing.
    AtomicFileWriter file(path);
    std::string failure;
    if (!file.open(failure)) return describe(path, failure);
    // Formatting the next piece while the last one is copied into the system.
    BackgroundFileWriter writer(file);

    // The line count is taken once. If lineCount_ later falls below it, the log was cleared during
    // the save, and the save stops with ECANCELED's text.
    const std::size_t total = lineCount_;
    std::string out;
    out.reserve(2 * saveWriteBytes);
    std::vector<std::uint8_t> records;

    // Hands the buffered text to the background writer. After the first failure nothing more is
    // handed.
    auto flushOut = [&] {
        if (!failure.empty() || out.empty()) return;
        std::string reason;
        if (!writer.hand(out, reason)) failure = describe(path, reason);
        out.reserve(2 * saveWriteBytes);
    };

    std::size_t next = 0;
    while (next < total && failure.empty()) {
        if (lineCount_ < total) {
            failure = describe("cannot write", path, ECANCELED) + " (the log was cleared)";
            break;
        }
        const Run run = runOf(next);
        const std::size_t index = next - run.firstLine;
        const std::size_t runEnd = std::min(run.firstLine + run.lineCount, total);
        if (!run.isReport) {
            for (std::size_t i = index; next < runEnd; ++i, ++next) {
                out += texts_[run.start + i];
                // Every line, whether text or report, ends with CR LF.
                out += "\r\n";
                if (out.size() >= saveWriteBytes) flushOut();
            }
        } else {
            const std::size_t count = std::min(runEnd - next, saveRecordsPerStep);
            records.resize(count * run.recordLength);
            if (!readRecords(run.start + index * run.recordLength, records.size(),
                             records.data())) {
                failure = "cannot read the waveform log's journal";
                break;
            }
            const std::size_t at = out.size();
            // Each record takes two characters per byte plus CR LF. Example: 4096 records of 65
            // bytes add 4096 * 132 = 540672 characters.
            out.resize(at + count * (2 * run.recordLength + 2));
            char* p = out.data() + at;
            for (std::size_t r = 0; r < count; ++r) {
                p = writeHex(p, records.data() + r * run.recordLength, run.recordLength);
                *p++ = '\r';
                *p++ = '\n';
            }
            next += count;
            if (out.size() >= saveWriteBytes) flushOut();
        }
        // Progress is counted in lines, not bytes.
        if (progress) progress(next, total);
    }
    flushOut();

    std::string reason;
    // finish comes after the last hand, so all text reaches the file before commit.
    if (failure.empty() && !writer.finish(reason)) failure = describe(path, reason);
    if (failure.empty() && !file.commit(reason)) failure = describe(path, reason);
    return failure;
}

std::uint64_t WaveformLog::reportsLeftInMemory() const {
    // Gives a nonzero count only after a spill failure, using the length of the most recent report
    // run. Example: 1000 bytes left under the bound with 65-byte reports gives 15.
    if (spillError_.empty() || pending_.size() >= heldAfterSpillFailure) return 0;
    const auto lastReports =
        std::find_if(runs_.rbegin(), runs_.rend(), [](const Run& run) { return run.isReport; });
    if (lastReports == runs_.rend() || lastReports->recordLength == 0) return 0;
    return (heldAfterSpillFailure - pending_.size()) / lastReports->recordLength;
}

std::size_t WaveformLog::memoryBytes() const {
    std::size_t bytes = runs_.capacity() * sizeof(Run) + texts_.capacity() * sizeof(std::string) +
                        pending_.capacity();
    for (const std::string& text : texts_) {
        // Strings within an empty string's capacity are counted as holding their text inline.
        // Larger ones add their capacity plus the terminator.
        if (text.capacity() > std::string().capacity()) bytes += text.capacity() + 1;
    }
    return bytes;
}

}  // namespace quor
