/*
 * Turns waveform data lines, or the raw reports they were saved from, into sixteen channel values,
 * and streams a file of such lines through a RegularFileLines reader. parseWaveformLine checks the
 * length and the hex fields. keepLastGood then replaces values of 0xF000 and above with the
 * channel's last good value, using a lastValue array the caller owns, so importWaveformLine and
 * importWaveformReport share one memory across calls. WaveformFileReader must be opened before
 * step or readAll. Each step passes whole lines to takeLine, which counts them and calls the row
 * callback; the first false return leaves the reader done, keeping any read error.
 */
#include "recording/waveform_file.h"

namespace quor {

namespace {

// Character offset of channel 0's four digits. The static_assert ties 14 + 4 * 16 = 78 to the
// minimum line length, so every value field lies inside any line that passes the length test.
constexpr std::size_t firstValueOffset = 14;

static_assert(firstValueOffset + 4 * waveformChannelCount == waveformLineMinLength);

// Hex digit values, -1 for every other character.
struct HexTable {
    std::int8_t value[256];
    constexpr HexTable() : value{} {
        for (int c = 0; c < 256; ++c) {
            value[c] = c >= '0' && c <= '9'   ? static_cast<std::int8_t>(c - '0')
                       : c >= 'A' && c <= 'F' ? static_cast<std::int8_t>(c - 'A' + 10)
                       : c >= 'a' && c <= 'f' ? static_cast<std::int8_t>(c - 'a' + 10)
                                              : std::int8_t{-1};
        }
    }
};
constexpr HexTable hexTable;

// The value of `digits` hex characters at `at`, or -1 if one of them is not a hex digit.
int hexField(const char* at, std::size_t digits) {
    int value = 0;
    // A -1 digit sets every bit of `bad`, so it stays negative whatever follows. `value` is then
    // meaningless but is never returned. Example: "1A" gives 1 * 16 + 10 = 26, and "1G" gives -1.
    int bad = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = hexTable.value[static_cast<unsigned char>(at[i])];
        bad |= digit;
        value = value * 16 + digit;
    }
    return bad < 0 ? -1 : value;
}

}  // namespace

std::optional<WaveformValues> parseWaveformLine(std::string_view line) {
    if (line.size() < waveformLineMinLength || line.size() > waveformLineMaxLength) {
        return std::nullopt;
    }
    // Both a non-hex id (-1) and a nonzero id fail this test, so only "00" passes. Characters 2-13
    // are never checked.
    if (hexField(line.data(), 2) != 0) return std::nullopt;
    WaveformValues values{};
    // Valid fields are 0..0xFFFF, so ORing them keeps `bad` non-negative. A single -1 makes it
    // negative, and the whole line is skipped after the loop.
    int bad = 0;
    for (std::size_t k = 0; k < waveformChannelCount; ++k) {
        const int v = hexField(line.data() + firstValueOffset + 4 * k, 4);
        bad |= v;
        values[k] = static_cast<std::uint16_t>(v);
    }
    if (bad < 0) return std::nullopt;
    return values;
}

namespace {

std::optional<WaveformValues> keepLastGood(std::optional<WaveformValues> values,
                                           WaveformValues& lastValue) {
    // A skipped line returns before lastValue is touched. Example: with lastValue[3] = 0x0123, an
    // incoming 0xF001 comes out as 0x0123 and lastValue stays as it is; an incoming 0x0456 passes
    // and becomes the new lastValue[3].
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

}  // namespace

std::optional<WaveformValues> importWaveformLine(std::string_view line, WaveformValues& lastValue) {
    return keepLastGood(parseWaveformLine(line), lastValue);
}

// Accepts reports of 39 to 100 bytes. Because || short-circuits, report[0] is read only after the
// size test has passed. There is no hex to check, so only the 0xF000 rule can alter a value.
std::optional<WaveformValues> importWaveformReport(std::span<const std::uint8_t> report,
                                                   WaveformValues& lastValue) {
    // Two hex digits a byte: the line's length bounds apply to twice the report's.
    if (2 * report.size() < waveformLineMinLength || 2 * report.size() > waveformLineMaxLength ||
        report[0] != 0) {
        return std::nullopt;
    }
    WaveformValues values{};
    for (std::size_t k = 0; k < waveformChannelCount; ++k) {
        // Byte 7 + 2k is the source of characters 14 + 4k in the saved line. For k = 15 that is
        // bytes 37 and 38, inside the 39-byte minimum.
        const std::size_t at = firstValueOffset / 2 + 2 * k;
        // Big-endian, as in the line: bytes 0x12 and 0x34 give 0x1234.
        values[k] = static_cast<std::uint16_t>(report[at] << 8 | report[at + 1]);
    }
    return keepLastGood(values, lastValue);
}

namespace {

// One more than the longest data line: a line cut to this length is skipped.
constexpr std::size_t dataLineLimit = waveformLineMaxLength + 1;

// Dropping the byte order mark keeps a leading BOM from failing the first line's hex test.
LineReadOptions dataFileOptions(std::size_t lineLimit) {
    LineReadOptions options;
    options.lineLimit = lineLimit;
    options.dropByteOrderMark = true;
    return options;
}

}  // namespace

// Only a reference is kept, so the values the import stores show up in the caller's array.
WaveformFileReader::WaveformFileReader(WaveformValues& lastValue)
    : lastValue_(lastValue), lines_(dataFileOptions(dataLineLimit)) {}

WaveformFileReader::~WaveformFileReader() = default;

// A failed open marks the reader done, so step() returns false at once and readAll() returns this
// same message.
std::string WaveformFileReader::open(const std::filesystem::path& path) {
    path_ = path;
    readError_ = lines_.open(path);
    totalBytes_ = lines_.totalBytes();
    done_ = !readError_.ok();
    error_ = done_ ? readError_.describe(path) : std::string();
    return error_;
}

void WaveformFileReader::takeLine(std::string_view line, const RowCallback& onRow) {
    if (std::optional<WaveformValues> values = importWaveformLine(line, lastValue_)) {
        // Counting before onRow makes acceptedLines() equal to that row's 1-based sample number
        // inside the callback.
        ++acceptedLines_;
        onRow(*values);
    } else {
        ++skippedLines_;
    }
}

bool WaveformFileReader::step(const RowCallback& onRow, std::size_t maxBytes) {
    if (done_) return false;
    const bool more = lines_.step([&](std::string_view line) { takeLine(line, onRow); }, maxBytes);
    bytesRead_ = lines_.bytesRead();
    if (more) return true;
    done_ = true;
    // A clean end leaves error_ empty. Only a reader failure is described, using the path kept
    // from open().
    if (!lines_.error().ok()) {
        readError_ = lines_.error();
        error_ = readError_.describe(path_);
    }
    return false;
}

std::string WaveformFileReader::readAll(const RowCallback& onRow,
                                        const ProgressCallback& progress) {
    // progress runs after each step that leaves more to read, not after the step that ends the
    // file.
    while (step(onRow)) {
        if (progress) progress(bytesRead_, totalBytes_);
    }
    return error_;
}

std::string readTextLines(const std::filesystem::path& path,
                          const std::function<void(std::string_view line)>& onLine,
                          const ProgressCallback& progress) {
    // Lines are passed on rather than judged here, so the cap is the larger waveformLineKeep
    // instead of dataLineLimit.
    const ReadError error =
        readFileLines(path, onLine, dataFileOptions(waveformLineKeep), progress);
    return error.ok() ? std::string() : error.describe(path);
}

std::string importWaveformFile(const std::filesystem::path& path, WaveformValues& lastValue,
                               const std::function<void(const WaveformValues&)>& onValues,
                               const ProgressCallback& progress) {
    WaveformFileReader reader(lastValue);
    // When open fails, nothing has been delivered and lastValue is untouched.
    if (std::string error = reader.open(path); !error.empty()) return error;
    return reader.readAll(onValues, progress);
}

}  // namespace quor
