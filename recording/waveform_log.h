#pragma once
// The waveform log: the main window's hidden line list that collects one line per waveform
// report (the raw report as upper-case hex) and, between recordings, the text lines of the
// project save, the import and the program-file generator.
//
// An hour at the kit's rate is 3.6 million report lines, far too much text to keep. Reports are
// therefore kept as raw bytes in fixed-size records in a temporary file that the system removes
// when it is closed (only a small write buffer stays in memory), and a line's text is made when
// it is asked for. Text lines stay in memory. If the temporary file cannot be created or written
// (a full disk), reports stay in memory instead, up to a bound; past it the log stops taking
// reports (full(), droppedReports()) and everything held stays readable and savable.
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
#include <vector>

namespace quor {

// Progress of a long file operation: units done so far and the total (0 when unknown).
using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

class SpillFile;

class WaveformLog {
  public:
    // Reports kept in memory after the temporary file failed, at most.
    static constexpr std::size_t heldAfterSpillFailure = 16 * 1024 * 1024;

    // Spill records go to an anonymous file in `spillDirectory`, or in the system's temporary
    // directory when it is empty.
    explicit WaveformLog(std::filesystem::path spillDirectory = {});
    ~WaveformLog();
    WaveformLog(const WaveformLog&) = delete;
    WaveformLog& operator=(const WaveformLog&) = delete;

    // One line holding the given report bytes (the report's first inputReportLength bytes).
    // False when the log is full and the report was dropped.
    bool appendReport(std::span<const std::uint8_t> report);

    // Text lines; a text holding line breaks (CR LF, LF or CR) adds one line per part.
    void appendText(std::string_view text);

    // Empties the log and gives back its memory and disk space.
    void clear();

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

    // Heap bytes held by the log (spill records on disk are not counted).
    std::size_t memoryBytes() const;

    // Bytes of report records in the spill file.
    std::uint64_t spilledBytes() const { return flushedBytes_; }

    // Why reports are being kept in memory, or "" while spilling works.
    const std::string& spillError() const { return spillError_; }
    // Once spillError() is set: how many more reports of the latest report's length memory takes
    // before reports are dropped (0 while spilling works).
    std::uint64_t reportsLeftInMemory() const;
    // The temporary file failed and the memory bound is reached: reports are dropped.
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

    const Run& runOf(std::size_t line) const;
    bool readRecords(std::uint64_t offset, std::size_t bytes, std::uint8_t* out) const;
    void flushPending();

    std::filesystem::path spillDirectory_;
    std::vector<Run> runs_;
    std::vector<std::string> texts_;
    std::size_t lineCount_ = 0;
    std::uint64_t sampleCount_ = 0;

    // Whether a report of `bytes` is taken, or dropped because the memory bound is reached.
    bool takes(std::size_t bytes) const;

    std::unique_ptr<SpillFile> spill_;
    std::uint64_t droppedReports_ = 0;
    std::uint64_t flushedBytes_ = 0;     // records [0, flushedBytes_) are in the spill file
    std::vector<std::uint8_t> pending_;  // records from flushedBytes_ on
    std::string spillError_;
};

}  // namespace quor
