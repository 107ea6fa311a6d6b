#pragma once
// Lines of a waveform data file (one raw waveform report per line, as the waveform log saves
// them) and the streamed reading of such a file for the import.
//
// Character offsets in a line: 0-1 report id, which must be 00; 14 + 4k .. 17 + 4k the value of
// channel k = 0..15, four hex digits, big-endian. A line shorter than 78 characters, or with a
// character other than a hex digit (either case) at offsets 0-1 or 14-77, is skipped whole:
// project or program text that shared the log, and damaged lines, are not data.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "display/core/waveform_log.h"

namespace quor {

inline constexpr std::size_t waveformChannelCount = 16;
// Values at or above this mark are not samples; the import shows the channel's last good value.
inline constexpr std::uint16_t waveformInvalidFrom = 0xF000;
// Lines longer than this are passed on cut to this length (the data fields come first).
inline constexpr std::size_t waveformLineKeep = 4096;

using WaveformValues = std::array<std::uint16_t, waveformChannelCount>;

// The 16 values of a data line as written, or nothing when the import skips the line.
std::optional<WaveformValues> parseWaveformLine(std::string_view line);

// The import's reading of a line: values >= 0xF000 become the channel's entry of `lastValue`,
// every other value is stored there. `lastValue` is left alone for skipped lines.
std::optional<WaveformValues> importWaveformLine(std::string_view line, WaveformValues& lastValue);

// Reads `path` line by line without holding the file in memory. Line ends are CR LF, LF or a
// lone CR; a final line without an end counts, an empty file has no lines; a UTF-8 byte order
// mark at the start is dropped. `onLine` gets each line without its end (cut to
// waveformLineKeep characters). `progress` (optional) gets bytes read and the file size after
// each block. Returns "" on success, otherwise the file error.
std::string readTextLines(const std::filesystem::path& path,
                          const std::function<void(std::string_view line)>& onLine,
                          const ProgressCallback& progress = {});

// readTextLines + importWaveformLine: `onValues` gets the values of each accepted line in file
// order. Returns "" on success, otherwise the file error (values read before it were delivered).
std::string importWaveformFile(const std::filesystem::path& path, WaveformValues& lastValue,
                               const std::function<void(const WaveformValues&)>& onValues,
                               const ProgressCallback& progress = {});

}  // namespace quor
