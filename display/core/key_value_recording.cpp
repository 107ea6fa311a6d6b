/*
 * Writes and reads key-value recordings: CSV files with a time column in seconds and, per key, a
 * value and a 0/1 touch flag. The writer sends the header on construction and one CR LF terminated
 * row per writeRow through a RecordingOutput. The first failure is kept, the output is closed and
 * dropped, and every later write returns false. The reader accepts a file only when its first line
 * equals the header keyValueCsvHeader writes for its key count. It then parses each row, counting
 * a malformed row as skipped rather than failing.
 */
#include "display/core/key_value_recording.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "display/core/span_statistics.h"

namespace quor {
namespace {

constexpr std::size_t outputBufferBytes = 64 * 1024;
// The touch mask is 16 bits wide, one bit per key, so no more keys fit.
constexpr int maxKeys = 16;

class FileOutput : public RecordingOutput {
  public:
    explicit FileOutput(std::FILE* file) : file_(file) {
        // setvbuf must come before any other operation on the stream, which is why it runs in the
        // constructor.
        std::setvbuf(file_, nullptr, _IOFBF, outputBufferBytes);
    }
    ~FileOutput() override { close(); }

    bool write(std::string_view bytes) override {
        // A write after close() lands here and reports EBADF.
        if (file_ == nullptr) return fail(EBADF);
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            return fail(errno ? errno : EIO);
        return true;
    }
    bool close() override {
        if (file_ == nullptr) return error_.empty();
        const bool flushed = std::fflush(file_) == 0;
        // errno is saved before fclose, which may overwrite it; file_ is cleared before the error
        // returns, so a second close() only reports the stored error.
        const int flushError = errno;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!flushed) return fail(flushError ? flushError : EIO);
        if (!closed) return fail(errno ? errno : EIO);
        // Still false when an earlier write failed, even if flush and close succeed.
        return error_.empty();
    }
    std::string error() const override { return error_; }

  private:
    bool fail(int code) {
        // Only the first error is kept; later ones do not overwrite it.
        if (error_.empty()) error_ = std::strerror(code);
        return false;
    }
    std::FILE* file_;
    std::string error_;
};

// Always yields at least one field: an empty line gives one empty field and "a," gives two. The
// views point into `line` and must not outlive it.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// Rows of 16 keys are under 120 characters; a longer line is not a row.
constexpr std::size_t maxLineLength = 1024;

// The next line without its end (LF or CR LF), at most maxLineLength characters kept; `cut`
// tells that more were dropped. False at the end of the input.
bool readLine(std::istream& in, std::string& line, bool& cut) {
    // Reads through the stream buffer a character at a time and sets eofbit itself at the end.
    line.clear();
    cut = false;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        any = true;
        if (c == '\n') break;
        if (line.size() < maxLineLength) {
            line.push_back(static_cast<char>(c));
        } else {
            cut = true;
        }
    }
    // A CR is stripped only when it survived the length limit; a cut line is rejected by its
    // caller anyway.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // True for any line read, an empty one included; false only when no character was left.
    return any;
}

template <typename T>
bool parseField(std::string_view text, T& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // The field must be non-empty and wholly consumed; "1.5x" or " 2" fail.
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

std::unique_ptr<RecordingOutput> openRecordingFile(const std::filesystem::path& path,
                                                   std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<FileOutput>(file);
}

std::string keyValueCsvHeader(int keyCount) {
    std::string header = "time_s";
    // Each key adds its channel name and that name followed by "_touch".
    for (int k = 0; k < keyCount; ++k) {
        const std::string name = channelName(k);
        header += "," + name + "," + name + "_touch";
    }
    return header;
}

std::string keyValueCsvRow(double seconds, std::span<const std::uint32_t> values,
                           std::uint16_t touchMask) {
    char time[32];
    // Fixed notation with three decimals, so 1.5 seconds is written "1.500".
    const auto r = std::to_chars(time, time + sizeof time, seconds, std::chars_format::fixed, 3);
    std::string row(time, r.ptr);
    for (std::size_t k = 0; k < values.size(); ++k) {
        row += ',';
        row += std::to_string(values[k]);
        // Bit k of the mask gives key k's flag.
        row += ((touchMask >> k) & 1U) ? ",1" : ",0";
    }
    return row;
}

KeyValueRecordingWriter::KeyValueRecordingWriter(std::unique_ptr<RecordingOutput> output,
                                                 int keyCount)
    : output_(std::move(output)), keyCount_(keyCount < 0 ? 0 : std::min(keyCount, maxKeys)) {
    write(keyValueCsvHeader(keyCount_) + "\r\n");
}

KeyValueRecordingWriter::~KeyValueRecordingWriter() {
    finish();
}

bool KeyValueRecordingWriter::write(std::string_view bytes) {
    if (failed() || !output_) return false;
    if (output_->write(bytes)) return true;
    error_ = output_->error();
    if (error_.empty()) error_ = "write failed";
    // The output is closed and released so that later calls stop at the !output_ test.
    output_->close();
    output_.reset();
    return false;
}

bool KeyValueRecordingWriter::writeRow(double seconds, std::span<const std::uint32_t> values,
                                       std::uint16_t touchMask) {
    // Values beyond the key count are dropped; fewer values give a shorter row, which the reader
    // skips for its field count.
    const std::size_t count = std::min(values.size(), static_cast<std::size_t>(keyCount_));
    if (!write(keyValueCsvRow(seconds, values.first(count), touchMask) + "\r\n")) return false;
    ++rows_;
    return true;
}

// Safe to call more than once, since the destructor calls it too; later calls just return the
// stored error.
std::string KeyValueRecordingWriter::finish() {
    if (output_) {
        if (!output_->close() && error_.empty()) {
            error_ = output_->error();
            if (error_.empty()) error_ = "close failed";
        }
        output_.reset();
    }
    return error_;
}

RecordingReadResult readKeyValueRecording(
    const std::filesystem::path& path,
    const std::function<void(double, std::span<const std::uint32_t>, std::uint16_t)>& onRow) {
    RecordingReadResult result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = "cannot open \"" + path.string() + "\": " + std::strerror(errno);
        return result;
    }
    std::string line;
    bool cut = false;
    if (!readLine(in, line, cut)) {
        result.error = "\"" + path.string() + "\" is empty";
        return result;
    }
    const std::vector<std::string_view> header = splitFields(line);
    // splitFields yields at least one field, so front() is always valid; 5 fields mean 2 keys.
    const std::size_t keyCount = (header.size() - 1) / 2;
    // Comparing with the regenerated header also checks every column name.
    if (cut || header.front() != "time_s" || header.size() % 2 != 1 || keyCount > maxKeys ||
        line != keyValueCsvHeader(static_cast<int>(keyCount))) {
        result.error = "\"" + path.string() + "\" is not a key-value recording";
        return result;
    }

    // Reused for every row; the span passed to onRow is valid only during that call.
    std::vector<std::uint32_t> values(keyCount);
    while (readLine(in, line, cut)) {
        // Blank lines are neither rows nor skipped rows.
        if (line.empty() && !cut) continue;
        const std::vector<std::string_view> fields = splitFields(line);
        double seconds = 0;
        bool ok = !cut && fields.size() == header.size() && parseField(fields[0], seconds);
        std::uint16_t mask = 0;
        for (std::size_t k = 0; ok && k < keyCount; ++k) {
            unsigned touched = 0;
            ok = parseField(fields[1 + 2 * k], values[k]) &&
                 parseField(fields[2 + 2 * k], touched) && touched <= 1;
            if (touched) mask = static_cast<std::uint16_t>(mask | (1U << k));
        }
        if (!ok) {
            ++result.skippedRows;
            continue;
        }
        ++result.rows;
        onRow(seconds, values, mask);
    }
    // Reaching the end sets only eofbit; bad() is set only by a read failure.
    if (in.bad()) result.error = "cannot read \"" + path.string() + "\"";
    return result;
}

}  // namespace quor
