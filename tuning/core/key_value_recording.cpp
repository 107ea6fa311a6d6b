/*
 * Writes live key values as CSV rows through a RecordingOutput and reads such files back. The
 * writer puts the header out when it is built, then sends each row from keyValueCsvRow with CR LF.
 * At the first failed write it keeps the reason, closes the output and drops it. The reader
 * (readKeyValueLines) checks the file's first line with keyValueHeaderKeys and then hands each
 * read step's non-empty lines to its caller as one batch. readKeyValueRecording parses every line
 * of those batches with parseKeyValueRow into a vector sized from the header, and counts the lines
 * it rejects.
 */
#include "tuning/core/key_value_recording.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/os_file.h"
#include "base/regular_file_reader.h"
#include "tuning/core/span_statistics.h"

namespace quor {
namespace {

constexpr std::size_t outputBufferBytes = 64 * 1024;

class FileOutput : public RecordingOutput {
  public:
    explicit FileOutput(std::FILE* file) : file_(file) {
        // setvbuf is only allowed before any other operation on the stream, so it is set here,
        // before the first write, to make rows reach the file in 64 KiB chunks.
        std::setvbuf(file_, nullptr, _IOFBF, outputBufferBytes);
    }
    ~FileOutput() override { close(); }

    // Only the first failure's text is kept, because fail never overwrites error_.
    bool write(std::string_view bytes) override {
        if (file_ == nullptr) return fail(EBADF);
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            return fail(errno ? errno : EIO);
        return true;
    }
    bool close() override {
        // A second close does nothing more; it reports whether any earlier call failed.
        if (file_ == nullptr) return error_.empty();
        const bool flushed = std::fflush(file_) == 0;
        // errno is taken straight after fflush because fclose may overwrite it. fclose runs even
        // after a failed flush, so the stream is always released, and the flush error wins over a
        // close error.
        const int flushError = errno;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!flushed) return fail(flushError ? flushError : EIO);
        if (!closed) return fail(errno ? errno : EIO);
        return error_.empty();
    }
    std::string error() const override { return error_; }

  private:
    bool fail(int code) {
        if (error_.empty()) error_ = std::strerror(code);
        return false;
    }
    std::FILE* file_;
    std::string error_;
};

// A row is copied with this after it: no row holds a line end, so the digit loops stop on it
// and need no check of the line's length.
constexpr char stopCharacter = '\n';

bool isDigit(char c) {
    // The subtraction wraps any character below '0' to a huge unsigned value, so one comparison
    // checks both ends: '/' - '0' becomes 4294967295.
    return static_cast<unsigned>(c - '0') < 10U;
}

// A plain unsigned number at `p` (digits only, no sign), as std::from_chars reads one; `p` moves
// past it. The text ends with stopCharacter. Up to nine digits cannot overflow; a longer number
// is left to from_chars.
[[gnu::always_inline]] inline bool takeUnsigned(const char*& p, std::uint32_t& value) {
    const char* const start = p;
    if (!isDigit(*p)) return false;
    std::uint32_t v = static_cast<std::uint32_t>(*p++ - '0');
    while (isDigit(*p)) v = v * 10 + static_cast<std::uint32_t>(*p++ - '0');
    // At most nine digits stay under 999,999,999, below 2^32. For a longer number v may have
    // wrapped, so it is discarded and from_chars reads the digits again. "0000000001" gives 1;
    // "9999999999" is out of range and fails.
    if (p - start > 9) return std::from_chars(start, p, value).ec == std::errc();
    value = v;
    return true;
}

// The time field [p, end). Rows carry "seconds.micros": as a whole number of millionths it is
// exact in a double, and one division by an exact power of ten rounds it as from_chars would, so
// the common form is read without the general parser; every other form goes to from_chars.
bool parseSeconds(const char* p, const char* end, double& seconds) {
    constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* q = p;
    std::uint64_t whole = 0;
    while (q < end && static_cast<unsigned>(*q - '0') < 10U) whole = whole * 10 + (*q++ - '0');
    const std::ptrdiff_t intDigits = q - p;
    // The check q + 1 < end asks for at least one character after the '.'. ".5" and "1." go to
    // from_chars instead.
    if (intDigits > 0 && q + 1 < end && *q == '.') {
        const char* const fraction = ++q;
        while (q < end && static_cast<unsigned>(*q - '0') < 10U) whole = whole * 10 + (*q++ - '0');
        const std::ptrdiff_t fractionDigits = q - fraction;
        // At most 15 digits in total keep whole below 1e15 < 2^53, so the conversion to double is
        // exact. A long integer part that could overflow whole also fails this test.
        if (q == end && fractionDigits > 0 && intDigits + fractionDigits <= 15) {
            seconds = static_cast<double>(whole) / powersOfTen[fractionDigits];
            return true;
        }
    }
    const auto r = std::from_chars(p, end, seconds);
    // p != end rejects an empty field, and r.ptr == end rejects anything left over after the
    // number.
    return p != end && r.ec == std::errc() && r.ptr == end;
}

}  // namespace

std::optional<int> keyValueHeaderKeys(std::string_view line) {
    constexpr std::string_view start = "time_s";
    // These cheap checks come before the count and the full comparison.
    if (!line.starts_with(start) || line.size() > keyValueMaxLineLength) return std::nullopt;
    const auto commas = std::count(line.begin(), line.end(), ',');
    // Each key adds two commas. An odd count or too many keys is no header. Four commas means two
    // keys, and the line must then equal keyValueCsvHeader(2) exactly.
    if (commas % 2 != 0 || commas / 2 > keyValueMaxKeys) return std::nullopt;
    const int keyCount = static_cast<int>(commas / 2);
    if (line != keyValueCsvHeader(keyCount)) return std::nullopt;
    return keyCount;
}

bool parseKeyValueRow(std::string_view line, double& seconds, std::span<std::uint32_t> values,
                      std::uint16_t& touchMask) {
    // The length check must come before the copy into the fixed buffer of keyValueMaxLineLength +
    // 1 bytes.
    if (line.size() > keyValueMaxLineLength) return false;
    char text[keyValueMaxLineLength + 1];
    std::memcpy(text, line.data(), line.size());
    text[line.size()] = stopCharacter;
    const char* p = text;
    const char* const end = text + line.size();
    // With no comma the whole line is the time field; such a line parses only when values is
    // empty.
    const char* const timeEnd = static_cast<const char*>(std::memchr(p, ',', line.size()));
    if (!parseSeconds(p, timeEnd ? timeEnd : end, seconds)) return false;
    p = timeEnd ? timeEnd : end;
    std::uint16_t mask = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Each key needs ",value,touch". At the end the stop character fails the comma test, so no
        // read goes past text[line.size()].
        if (*p++ != ',' || !takeUnsigned(p, values[k]) || *p++ != ',') return false;
        // The touch bit: 0 or 1, leading zeros allowed as for any number.
        std::uint32_t touched = 0;
        // A single digit followed by a non-digit is the fast path; "01" and other longer forms go
        // through takeUnsigned.
        if (isDigit(p[0]) && !isDigit(p[1]))
            touched = static_cast<std::uint32_t>(*p++ - '0');
        else if (!takeUnsigned(p, touched))
            return false;
        if (touched > 1) return false;
        mask = static_cast<std::uint16_t>(mask | (touched << k));
    }
    if (p != end) return false;
    // touchMask is set only on success, but seconds and values may already hold parts of a
    // rejected line.
    touchMask = mask;
    return true;
}

std::unique_ptr<RecordingOutput> openRecordingFile(const std::filesystem::path& path,
                                                   std::string& error) {
    std::FILE* file = os::openStream(path, "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<FileOutput>(file);
}

std::string keyValueCsvHeader(int keyCount) {
    std::string header = "time_s";
    for (int k = 0; k < keyCount; ++k) {
        const std::string name = channelName(k);
        header += "," + name + "," + name + "_touch";
    }
    return header;
}

std::string keyValueCsvRow(double seconds, std::span<const std::uint32_t> values,
                           std::uint16_t touchMask) {
    char time[32];
    // Fixed format with six decimals, independent of the locale: 1.5 becomes "1.500000".
    const auto r = std::to_chars(time, time + sizeof time, seconds, std::chars_format::fixed, 6);
    std::string row(time, r.ptr);
    for (std::size_t k = 0; k < values.size(); ++k) {
        row += ',';
        row += std::to_string(values[k]);
        row += ((touchMask >> k) & 1U) ? ",1" : ",0";
    }
    return row;
}

KeyValueRecordingWriter::KeyValueRecordingWriter(std::unique_ptr<RecordingOutput> output,
                                                 int keyCount)
    : output_(std::move(output)),
      keyCount_(keyCount < 0 ? 0 : std::min(keyCount, keyValueMaxKeys)) {
    // A failed header write sets error_, so every later writeRow returns false.
    write(keyValueCsvHeader(keyCount_) + "\r\n");
}

KeyValueRecordingWriter::~KeyValueRecordingWriter() {
    finish();
}

bool KeyValueRecordingWriter::write(std::string_view bytes) {
    // After a failure output_ is already reset; failed() is tested first so the stored error
    // stays.
    if (failed() || !output_) return false;
    if (output_->write(bytes)) return true;
    error_ = output_->error();
    if (error_.empty()) error_ = "write failed";
    // The result of close is ignored here because error_ already holds the write's reason.
    output_->close();
    output_.reset();
    return false;
}

bool KeyValueRecordingWriter::writeRow(double seconds, std::span<const std::uint32_t> values,
                                       std::uint16_t touchMask) {
    // Values beyond keyCount_ are left out of the row.
    const std::size_t count = std::min(values.size(), static_cast<std::size_t>(keyCount_));
    if (!write(keyValueCsvRow(seconds, values.first(count), touchMask) + "\r\n")) return false;
    // rows_ counts only rows whose write succeeded.
    ++rows_;
    return true;
}

std::string KeyValueRecordingWriter::finish() {
    // output_ is null after the first call, so a second call only returns the stored error. A
    // close error is recorded only when no earlier error exists.
    if (output_) {
        if (!output_->close() && error_.empty()) {
            error_ = output_->error();
            if (error_.empty()) error_ = "close failed";
        }
        output_.reset();
    }
    return error_;
}

RecordingReadResult readKeyValueRecording(const std::filesystem::path& path,
                                          const KeyValueRowCallback& onRow) {
    // The empty onHeader is tested before each call in the three-argument version.
    return readKeyValueRecording(path, {}, onRow);
}

RecordingReadResult readKeyValueRecording(
    const std::filesystem::path& path,
    const std::function<void(int keyCount, std::uint64_t fileBytes)>& onHeader,
    const KeyValueRowCallback& onRow) {
    std::vector<std::uint32_t> values;
    std::uint64_t rows = 0;
    std::uint64_t skipped = 0;
    const auto takeHeader = [&](int keyCount, std::uint64_t fileBytes) {
        // values takes its size from the header, which sets how many fields parseKeyValueRow
        // demands.
        values.assign(static_cast<std::size_t>(keyCount), 0);
        if (onHeader) onHeader(keyCount, fileBytes);
    };
    const auto takeLines = [&](std::span<const std::string_view> lines) {
        for (const std::string_view line : lines) {
            double seconds = 0;
            std::uint16_t mask = 0;
            if (!parseKeyValueRow(line, seconds, values, mask)) {
                ++skipped;
                continue;
            }
            ++rows;
            // The span points at values, which the next parsed row overwrites, so it is valid only
            // during the call.
            onRow(seconds, values, mask);
        }
    };
    // readKeyValueLines leaves the row counts at 0; they are filled in from this function's own
    // counts.
    RecordingReadResult result = readKeyValueLines(path, takeHeader, takeLines);
    result.rows = rows;
    result.skippedRows = skipped;
    return result;
}

RecordingReadResult readKeyValueLines(
    const std::filesystem::path& path,
    const std::function<void(int keyCount, std::uint64_t fileBytes)>& onHeader,
    const KeyValueLinesCallback& onLines) {
    using Problem = RecordingReadResult::Problem;
    RecordingReadResult result;
    LineReadOptions options;
    // One character over the longest row, so that a longer line shows by its length.
    options.lineLimit = keyValueMaxLineLength + 1;
    RegularFileLines lines(options);
    if (const ReadError error = lines.open(path); !error.ok()) {
        result.error = error.describe(path);
        result.problem = Problem::unreadable;
        result.readError = error;
        return result;
    }

    bool headerSeen = false;
    bool notARecording = false;
    std::vector<std::string_view> batch;
    // The first line of a step may be one that spanned two reads, held by the splitter only
    // while it is handed over: it is kept here until the batch is done.
    std::string carried;
    bool firstOfStep = true;
    const LineCallback takeLine = [&](std::string_view line) {
        // std::exchange marks only the first callback of each step as first.
        const bool first = std::exchange(firstOfStep, false);
        // Once the first line is not a header, every later line is ignored, and the loop below
        // stops stepping.
        if (notARecording) return;
        if (!headerSeen) {
            headerSeen = true;
            const std::optional<int> keyCount = keyValueHeaderKeys(line);
            notARecording = !keyCount;
            if (keyCount) {
                result.keyCount = *keyCount;
                // onHeader gets the file size before any row is batched, so it can reserve room
                // for the rows.
                if (onHeader) onHeader(*keyCount, lines.totalBytes());
            }
            return;
        }
        if (line.empty()) return;
        if (first) {
            // Only one line per step is the carried one, so a single string is enough to hold it.
            carried.assign(line);
            line = carried;
        }
        batch.push_back(line);
    };
    for (;;) {
        firstOfStep = true;
        const bool more = !notARecording && lines.step(takeLine);
        // The batch goes out once per step and is then cleared, so its views never outlive the
        // step that produced them.
        if (!batch.empty()) onLines(batch);
        batch.clear();
        if (!more) break;
    }
    // The checks run in order of precedence: a read error, then an empty file, then a first line
    // that is no header.
    if (!lines.error().ok()) {
        result.error = lines.error().describe(path);
        result.problem = Problem::unreadable;
        result.readError = lines.error();
    } else if (!headerSeen) {
        result.error = "\"" + path.string() + "\" is empty";
        result.problem = Problem::empty;
    } else if (notARecording) {
        result.error = "\"" + path.string() + "\" is not a key-value recording";
        result.problem = Problem::notARecording;
    }
    return result;
}

}  // namespace quor
