#pragma once
// The samples of a waveform data file as `export-csv` numbers them: every line the import
// accepts is one sample, numbered from 1 in file order, with the values the import shows.
//
// The import's rules: a line is a sample when it has at least 78 characters, its first two are
// the hex byte 00 and the 16 four-digit fields at offsets 14, 18, ..., 74 are hex (either case);
// any other line (project text that shared the log, damaged lines) is skipped and not numbered.
// A value of 0xF000 or more is replaced by the channel's last accepted value, 0 before the
// first. Line ends are CR LF, LF or a lone CR; a UTF-8 byte order mark at the start is dropped.
//
// This reader stands alone so that the statistics can be computed without the windows; it reads
// in blocks and holds one line at a time.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/regular_file_reader.h"

namespace quor {

inline constexpr int dataFileChannelCount = 16;
using SampleValues = std::array<std::uint16_t, dataFileChannelCount>;

// The values of one line as written, or nothing when the line is not a sample.
std::optional<SampleValues> dataLineValues(std::string_view line);

// Turns written values into the values the import shows, keeping `lastAccepted` per channel.
void replaceInvalidValues(SampleValues& values, SampleValues& lastAccepted);

// Calls onSample(number, values) for each sample in file order. Returns the file error, if any
// (samples before it were delivered).
ReadError forEachDataFileSample(
    const std::filesystem::path& path,
    const std::function<void(std::uint64_t number, const SampleValues& values)>& onSample);

}  // namespace quor
