#pragma once
// Lines of a waveform data file (one raw waveform report per line, as the waveform log saves
// them) and the streamed reading of such a file for the import, the CSV export and analyses.
//
// Character offsets in a line: 0-1 report id, which must be 00; 14 + 4k .. 17 + 4k the value of
// channel k = 0..15, four hex digits, big-endian. A line shorter than 78 or longer than 200
// characters, or with a character other than a hex digit (either case) at offsets 0-1 or 14-77,
// is skipped whole: project or program text that shared the log, and damaged lines, are not data.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/regular_file_reader.h"
#include "recording/waveform_log.h"

namespace quor {

inline constexpr std::size_t waveformChannelCount = 16;
// Values at or above this mark are not samples; the import shows the channel's last good value.
inline constexpr std::uint16_t waveformInvalidFrom = 0xF000;
// Data lines are this long at least and at most (a 65-byte report's line is 130 characters).
inline constexpr std::size_t waveformLineMinLength = 78;
inline constexpr std::size_t waveformLineMaxLength = 200;
// readTextLines passes longer lines on cut to this length.
inline constexpr std::size_t waveformLineKeep = 4096;

using WaveformValues = std::array<std::uint16_t, waveformChannelCount>;

// The 16 values of a data line as written, or nothing when the import skips the line.
std::optional<WaveformValues> parseWaveformLine(std::string_view line);

// The import's reading of a line: values >= 0xF000 become the channel's entry of `lastValue`,
// every other value is stored there. `lastValue` is left alone for skipped lines.
std::optional<WaveformValues> importWaveformLine(std::string_view line, WaveformValues& lastValue);
// The same for a report the waveform log holds, read as the line a save would write for it.
std::optional<WaveformValues> importWaveformReport(std::span<const std::uint8_t> report,
                                                   WaveformValues& lastValue);

// Reads a waveform data file as a stream, a step at a time, so that a caller on the GUI thread
// can keep its event loop going and stop early. Memory stays the same whatever the file holds:
// a line is held only up to the longest data line, longer ones are skipped as they pass.
//
// Line ends are CR LF, LF or a lone CR; a final line without an end counts, an empty file has no
// lines; a UTF-8 byte order mark at the start is dropped. The program's one reader of regular
// files does the reading: a device, a FIFO or a folder is refused at open(), before anything is
// read from it.
class WaveformFileReader {
  public:
    using RowCallback = std::function<void(const WaveformValues& values)>;

    // `lastValue` is the import's memory of each channel's last accepted value (see
    // importWaveformLine); it must outlive the reader.
    explicit WaveformFileReader(WaveformValues& lastValue);
    ~WaveformFileReader();
    WaveformFileReader(const WaveformFileReader&) = delete;
    WaveformFileReader& operator=(const WaveformFileReader&) = delete;

    // "" when the file is open for reading, otherwise why not.
    std::string open(const std::filesystem::path& path);

    // Reads about `maxBytes` more and calls `onRow` for each accepted line, in file order. Within
    // `onRow`, acceptedLines() is that row's sample number, counted from 1 (the CSV export's
    // numbering). Returns false once the file is done or a read failed (see error()).
    bool step(const RowCallback& onRow, std::size_t maxBytes = 1024 * 1024);

    // Reads the rest of the file; `progress` (optional) gets bytesRead() and totalBytes() after
    // each step. Returns error().
    std::string readAll(const RowCallback& onRow, const ProgressCallback& progress = {});

    bool done() const { return done_; }
    const std::string& error() const { return error_; }
    // The failure behind error(), for a caller that words it in its own language.
    const ReadError& readError() const { return readError_; }
    std::uint64_t bytesRead() const { return bytesRead_; }
    // The file's size at open(); 0 when unknown.
    std::uint64_t totalBytes() const { return totalBytes_; }
    std::uint64_t acceptedLines() const { return acceptedLines_; }
    std::uint64_t skippedLines() const { return skippedLines_; }

  private:
    void takeLine(std::string_view line, const RowCallback& onRow);

    WaveformValues& lastValue_;
    std::filesystem::path path_;
    RegularFileLines lines_;
    bool done_ = false;
    std::string error_;
    ReadError readError_;
    std::uint64_t bytesRead_ = 0;
    std::uint64_t totalBytes_ = 0;
    std::uint64_t acceptedLines_ = 0;
    std::uint64_t skippedLines_ = 0;
};

// Reads `path` line by line without holding the file in memory, with the reader's line rules.
// `onLine` gets each line without its end (cut to waveformLineKeep characters). `progress`
// (optional) gets bytes read and the file size after each block. Returns "" on success,
// otherwise the file error.
std::string readTextLines(const std::filesystem::path& path,
                          const std::function<void(std::string_view line)>& onLine,
                          const ProgressCallback& progress = {});

// WaveformFileReader in one call: `onValues` gets the values of each accepted line in file
// order. Returns "" on success, otherwise the file error (values read before it were delivered).
std::string importWaveformFile(const std::filesystem::path& path, WaveformValues& lastValue,
                               const std::function<void(const WaveformValues&)>& onValues,
                               const ProgressCallback& progress = {});

}  // namespace quor
