/*
 * Reads a waveform data file as hexadecimal text lines and turns each acceptable line into one
 * numbered sample of channel values. forEachDataFileSample reads the file in 256 KiB blocks, drops
 * a leading UTF-8 byte order mark, ends lines at CR, LF or CR LF and keeps only the start of each
 * line. dataLineValues decodes one line, and replaceInvalidValues swaps each value of 0xF000 or
 * more for the last accepted value of its channel. Numbers count accepted lines only, from 1, so a
 * skipped line leaves no gap.
 */
#include "display/core/data_file_samples.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace quor {
namespace {

// Channel k is the four hex digits at firstField + 4k; a line must reach the last digit of the
// last channel.
constexpr std::size_t firstField = 14;
constexpr std::size_t minSampleLine = firstField + 4 * dataFileChannelCount;
constexpr std::uint16_t invalidFrom = 0xF000;
constexpr std::size_t blockBytes = 256 * 1024;
// Only the first characters of a line matter; longer lines are kept to this length.
constexpr std::size_t lineKeep = 256;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Returns -1 on the first non-hex character; the caller must make sure offset + digits lies within
// the line.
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
    // The length test comes first so that every hexAt read stays inside the line; the line must
    // also start with the hex byte 00.
    if (line.size() < minSampleLine || hexAt(line, 0, 2) != 0) return std::nullopt;
    SampleValues values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
        const long v = hexAt(line, firstField + 4 * k, 4);
        if (v < 0) return std::nullopt;
        values[k] = static_cast<std::uint16_t>(v);
    }
    return values;
}

// Example: a channel reading 1300 and then F123 yields 1300 twice; lastAccepted starts at zero, so
// an invalid first value yields 0.
void replaceInvalidValues(SampleValues& values, SampleValues& lastAccepted) {
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (values[k] >= invalidFrom) {
            values[k] = lastAccepted[k];
        } else {
            lastAccepted[k] = values[k];
        }
    }
}

std::string forEachDataFileSample(
    const std::filesystem::path& path,
    const std::function<void(std::uint64_t number, const SampleValues& values)>& onSample) {
    // The unique_ptr closes the file on every return path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) return "cannot open \"" + path.string() + "\": " + std::strerror(errno);

    SampleValues lastAccepted{};
    std::uint64_t number = 0;
    std::string line;
    line.reserve(lineKeep);
    // Also runs for blank lines, which fail the length test and so take no number.
    auto endLine = [&] {
        if (std::optional<SampleValues> values = dataLineValues(line)) {
            replaceInvalidValues(*values, lastAccepted);
            onSample(++number, *values);
        }
        line.clear();
    };

    std::vector<char> block(blockBytes);
    bool lineOpen = false;
    bool afterCr = false;
    bool atStart = true;
    for (;;) {
        std::size_t n = std::fread(block.data(), 1, block.size(), file.get());
        if (n == 0) break;
        const char* data = block.data();
        if (atStart) {
            atStart = false;
            // The byte order mark is looked for only at the start of the first block.
            if (n >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
                data += 3;
                n -= 3;
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            const char c = data[i];
            // afterCr carries across blocks, so a CR LF split between two reads still ends one
            // line; after "\r\n\n" the second LF ends an empty line.
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                endLine();
                lineOpen = false;
                continue;
            }
            lineOpen = true;
            // Characters past lineKeep are dropped, but the line still ends only at its own break.
            if (line.size() < lineKeep) line.push_back(c);
        }
    }
    if (std::ferror(file.get())) {
        // errno may not be set by a failed read, so EIO stands in for it.
        return "cannot read \"" + path.string() + "\": " + std::strerror(errno ? errno : EIO);
    }
    // A last line with no line break is still decoded.
    if (lineOpen) endLine();
    return {};
}

}  // namespace quor
