#pragma once
// The waveform log: the main window's hidden line list that collects one line per waveform
// report (the raw report as upper-case hex) and, between recordings, the text lines of the
// project save, the import and the program-file generator.
//
// A day at the kit's rate is 86 million report lines, far too much text to keep. Once a
// recording starts (the first report after the log was emptied), the log's lines go to a journal
// in the journal folder (recording/journal_file.h): compressed blocks, one every half second at
// most, each reaching the disk within a second, so that a recording survives the program being
// killed or the machine losing power. Only the reports of the newest block stay in memory, and a
// line's text is made when it is asked for. Text lines stay in memory as well. When the log is
// emptied or destroyed (the program ends normally) its journal is removed.
//
// If the journal cannot be created or written (a full disk), reports stay in memory instead, up
// to a bound; past it the log stops taking reports (full(), droppedReports()) and everything
// held stays readable and savable.
//
// Not thread-safe: one thread (the GUI thread) appends, reads and saves.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quor {

// Progress of a long file operation: units done so far and the total (0 when unknown).
using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

namespace journal {
class JournalFile;
}

class WaveformLog {
  public:
    // Reports kept in memory after the journal failed, at most.
    static constexpr std::size_t heldAfterSpillFailure = 16 * 1024 * 1024;

    // The journal goes to `journalFolder`, or the system's temporary directory when it is empty.
    explicit WaveformLog(std::filesystem::path journalFolder = {});
    ~WaveformLog();
    WaveformLog(const WaveformLog&) = delete;
    WaveformLog& operator=(const WaveformLog&) = delete;

    // One line holding the given report bytes (the report's first inputReportLength bytes).
    // False when the log is full and the report was dropped.
    bool appendReport(std::span<const std::uint8_t> report);

    // Text lines; a text holding line breaks (CR LF, LF or CR) adds one line per part.
    void appendText(std::string_view text);

    // Empties the log and gives back its memory and disk space: the journal is removed.
    void clear();

    // Where the next journal goes (the present one stays where it is).
    void setJournalFolder(std::filesystem::path folder) { journalFolder_ = std::move(folder); }
    // The recording's set-up as a data file's sidecar holds it (JSON): the journal's head holds
    // the one given before the recording started, and a later, different one joins the journal.
    void setSetUp(std::string setUpJson);
    // Writes what waits for the journal once it has waited long enough (see flushIntervalMs);
    // a timer calls this so that the last reports before a pause reach the disk too.
    void flushIfDue();
    // Writes what waits for the journal now.
    void flushJournal();
    // The journal of the present recording; empty before the first report after clear().
    std::filesystem::path journalPath() const;
    // Bytes of the journal on disk.
    std::uint64_t journalBytes() const;

    // Empties the log and takes in the lines of a journal left behind by a process that ended
    // abnormally, up to its last intact block; the journal becomes the log's own, so what is
    // logged from now on joins it, and its set-up is setUp(). Returns "" or why the journal
    // could not be taken (the log is then empty). `progress` gets bytes read and the file size.
    // With `readOnly` the journal is only read: it is not cut, nothing joins it and it stays when
    // the log is emptied (the `recover` command).
    std::string adoptJournal(const std::filesystem::path& path,
                             const ProgressCallback& progress = {}, bool readOnly = false);
    const std::string& setUp() const { return setUp_; }

    // Each line of [first, first + count) in order: a report as its bytes (`text` empty), a text
    // line as its text (`report` empty). False when a journal block cannot be read back.
    using LineVisitor =
        std::function<void(std::span<const std::uint8_t> report, std::string_view text)>;
    bool visitLines(std::size_t first, std::size_t count, const LineVisitor& visit) const;

    // The clock that paces the journal, in milliseconds (tests and benchmarks drive it).
    void setClockForTesting(std::function<std::int64_t()> steadyMs);

    // Reports are written at the latest this long after they were logged.
    static constexpr std::int64_t flushIntervalMs = 500;

    std::size_t lineCount() const { return lineCount_; }

    // Reports held that a saved file's readers (import, `analyze`, `export-csv`) take as samples:
    // report id 0 and long enough for the sixteen values. A report's sample number in the saved
    // file is this count once it is appended.
    std::uint64_t sampleCount() const { return sampleCount_; }
    static bool isSampleReport(std::span<const std::uint8_t> report);
    // The sample number appendReport would give this report now; nothing when it would give
    // none (not a sample, or dropped for want of room). Lets a window place a report before it
    // is logged.
    std::optional<std::uint64_t> nextSampleNumber(std::span<const std::uint8_t> report) const;

    // Line i < lineCount(), without line break: a report as two upper-case hex digits per byte,
    // no separators; a text line as appended.
    std::string line(std::size_t i) const;

    // Writes every line followed by CR LF to `path`. The lines go to a new file beside the target
    // that replaces the target only once it is complete, so a failed save leaves the target as it
    // was. Streams: memory use does not depend on the log's length. `progress` (optional) gets
    // lines written and the line count. Returns "" on success, otherwise a description of the
    // failure. Lines appended while the save runs (from within `progress`) are not written.
    std::string save(const std::filesystem::path& path,
                     const ProgressCallback& progress = {}) const;

    // Heap bytes held by the log (what is in the journal is not counted).
    std::size_t memoryBytes() const;

    // Bytes of report records moved to the journal.
    std::uint64_t spilledBytes() const { return flushedBytes_; }

    // Why reports are being kept in memory, or "" while the journal works.
    const std::string& spillError() const { return spillError_; }
    // Once spillError() is set: how many more reports of the latest report's length memory takes
    // before reports are dropped (0 while the journal works).
    std::uint64_t reportsLeftInMemory() const;
    // The journal failed and the memory bound is reached: reports are dropped.
    bool full() const { return droppedReports_ > 0; }
    std::uint64_t droppedReports() const { return droppedReports_; }

  private:
    struct Run {
        std::size_t firstLine = 0;
        std::size_t lineCount = 0;
        bool isReport = false;
        std::size_t recordLength = 0;  // reports only: bytes per record
        std::uint64_t start = 0;       // reports: byte offset of the first record; text: index
    };
    // A journal block: where its records start among all records, where it lies in the file.
    struct StoredBlock {
        std::uint64_t recordStart = 0;
        std::uint64_t fileOffset = 0;
        std::uint32_t fileLength = 0;
    };

    const Run& runOf(std::size_t line) const;
    bool readRecords(std::uint64_t offset, std::size_t bytes, std::uint8_t* out) const;
    bool loadBlock(std::size_t block) const;
    void flushPending();
    bool startJournal();
    // Whether a report of `bytes` is taken, or dropped because the memory bound is reached.
    bool takes(std::size_t bytes) const;
    void stopJournal(std::string why);

    std::filesystem::path journalFolder_;
    std::vector<Run> runs_;
    std::vector<std::string> texts_;
    std::size_t lineCount_ = 0;
    std::uint64_t sampleCount_ = 0;

    std::unique_ptr<journal::JournalFile> journal_;
    std::vector<StoredBlock> blocks_;
    std::uint64_t journalEntries_ = 0;  // entries in the journal's blocks
    std::size_t journaledLines_ = 0;    // lines [0, journaledLines_) are in the journal
    bool recording_ = false;            // a report was logged since the log was emptied
    std::string setUp_;
    std::vector<std::pair<std::size_t, std::string>> pendingSetUps_;  // line they come before
    std::function<std::int64_t()> steadyMs_;
    std::int64_t oldestPendingMs_ = 0;

    mutable std::size_t cachedBlock_ = SIZE_MAX;
    mutable std::vector<std::uint8_t> cachedRecords_;

    std::uint64_t droppedReports_ = 0;
    std::uint64_t flushedBytes_ = 0;     // records [0, flushedBytes_) are in the journal
    std::vector<std::uint8_t> pending_;  // records from flushedBytes_ on
    std::string spillError_;
};

}  // namespace quor
