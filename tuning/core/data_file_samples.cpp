/*
 * Decodes one data-file line into 16 channel values and applies the replacement of invalid values,
 * following the rules the header states. forEachDataFileSample leaves the numbering and values of
 * whole files to WaveformFileReader.
 */
#include "tuning/core/data_file_samples.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "recording/waveform_file.h"

namespace quor {
namespace {

constexpr std::size_t firstField = 14;
// 14 + 4 × 16 = 78, the end of the last four-digit field, so hexAt never reads past the line.
constexpr std::size_t minSampleLine = firstField + 4 * dataFileChannelCount;
constexpr std::uint16_t invalidFrom = 0xF000;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

long hexAt(std::string_view line, std::size_t offset, std::size_t digits) {
    long value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = hexDigit(line[offset + i]);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

}  // namespace

std::optional<SampleValues> dataLineValues(std::string_view line) {
    // The first two characters must read as hex 00; a line starting "0A" gives 10 and is not a
    // sample.
    if (line.size() < minSampleLine || hexAt(line, 0, 2) != 0) return std::nullopt;
    SampleValues values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
        const long v = hexAt(line, firstField + 4 * k, 4);
        if (v < 0) return std::nullopt;
        values[k] = static_cast<std::uint16_t>(v);
    }
    return values;
}

// A value of 0xF000 or more takes the channel's last accepted value, and any smaller value becomes
// the new last accepted one; 1200, 0xF123, 1300 show as 1200, 1200, 1300.
void replaceInvalidValues(SampleValues& values, SampleValues& lastAccepted) {
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (values[k] >= invalidFrom) {
            values[k] = lastAccepted[k];
        } else {
            lastAccepted[k] = values[k];
        }
    }
}

ReadError forEachDataFileSample(
    const std::filesystem::path& path,
    const std::function<void(std::uint64_t number, const SampleValues& values)>& onSample) {
    // The import's own reader, so that sample numbers and values are those of the import and
    // of `export-csv`, line for line.
    WaveformValues lastAccepted{};
    WaveformFileReader reader(lastAccepted);
    // On an open failure, its error is returned before any sample is delivered.
    if (!reader.open(path).empty()) return reader.readError();
    reader.readAll([&](const WaveformValues& values) { onSample(reader.acceptedLines(), values); });
    return reader.readError();
}

}  // namespace quor
