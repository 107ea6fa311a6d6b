#include "display/core/waveform_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace quor {

namespace {

constexpr std::size_t firstValueOffset = 14;
constexpr std::size_t dataLineMinLength = firstValueOffset + 4 * waveformChannelCount;
constexpr std::size_t readBlockBytes = 1024 * 1024;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of `digits` hex characters at `offset`, or -1 if one of them is not a hex digit.
long hexField(std::string_view line, std::size_t offset, std::size_t digits) {
    long value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = hexValue(line[offset + i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

std::string fileError(std::string_view action, const std::filesystem::path& path, int error) {
    return std::string(action) + " \"" + path.string() + "\": " + std::strerror(error);
}

}  // namespace

std::optional<WaveformValues> parseWaveformLine(std::string_view line) {
    if (line.size() < dataLineMinLength) return std::nullopt;
    if (hexField(line, 0, 2) != 0) return std::nullopt;
    WaveformValues values{};
    for (std::size_t k = 0; k < waveformChannelCount; ++k) {
        const long v = hexField(line, firstValueOffset + 4 * k, 4);
        if (v < 0) return std::nullopt;
        values[k] = static_cast<std::uint16_t>(v);
    }
    return values;
}

std::optional<WaveformValues> importWaveformLine(std::string_view line, WaveformValues& lastValue) {
    std::optional<WaveformValues> values = parseWaveformLine(line);
    if (!values) return std::nullopt;
    for (std::size_t k = 0; k < waveformChannelCount; ++k) {
        if ((*values)[k] >= waveformInvalidFrom) {
            (*values)[k] = lastValue[k];
        } else {
            lastValue[k] = (*values)[k];
        }
    }
    return values;
}

std::string readTextLines(const std::filesystem::path& path,
                          const std::function<void(std::string_view line)>& onLine,
                          const ProgressCallback& progress) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) return fileError("cannot open", path, errno);
    std::error_code ec;
    const std::uint64_t total = std::filesystem::file_size(path, ec);

    std::vector<char> block(readBlockBytes);
    std::string current;
    current.reserve(waveformLineKeep);
    bool lineOpen = false;  // characters read since the last line end
    bool afterCr = false;   // the previous character ended a line with CR
    bool atStart = true;
    std::uint64_t done = 0;

    for (;;) {
        std::size_t n = std::fread(block.data(), 1, block.size(), file.get());
        if (n == 0) break;
        const char* data = block.data();
        if (atStart) {
            atStart = false;
            if (n >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
                data += 3;
                n -= 3;
                done += 3;
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            const char c = data[i];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                onLine(current);
                current.clear();
                lineOpen = false;
                continue;
            }
            lineOpen = true;
            if (current.size() < waveformLineKeep) current.push_back(c);
        }
        done += n;
        if (progress) progress(done, total);
    }
    if (std::ferror(file.get())) return fileError("cannot read", path, errno ? errno : EIO);
    if (lineOpen) onLine(current);
    return {};
}

std::string importWaveformFile(const std::filesystem::path& path, WaveformValues& lastValue,
                               const std::function<void(const WaveformValues&)>& onValues,
                               const ProgressCallback& progress) {
    return readTextLines(
        path,
        [&](std::string_view line) {
            if (std::optional<WaveformValues> values = importWaveformLine(line, lastValue)) {
                onValues(*values);
            }
        },
        progress);
}

}  // namespace quor
