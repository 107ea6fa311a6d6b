#include "tuning/core/key_value_recording.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/regular_file_reader.h"
#include "tuning/core/span_statistics.h"

namespace quor {
namespace {

constexpr std::size_t outputBufferBytes = 64 * 1024;
constexpr int maxKeys = 16;

class FileOutput : public RecordingOutput {
  public:
    explicit FileOutput(std::FILE* file) : file_(file) {
        std::setvbuf(file_, nullptr, _IOFBF, outputBufferBytes);
    }
    ~FileOutput() override { close(); }

    bool write(std::string_view bytes) override {
        if (file_ == nullptr) return fail(EBADF);
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            return fail(errno ? errno : EIO);
        return true;
    }
    bool close() override {
        if (file_ == nullptr) return error_.empty();
        const bool flushed = std::fflush(file_) == 0;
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

// Rows of 16 keys are under 120 characters; a longer line is not a row. Lines are read one
// character longer than that, so that a longer one shows by its length.
constexpr std::size_t maxLineLength = 1024;

template <typename T>
bool parseField(std::string_view text, T& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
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
    for (int k = 0; k < keyCount; ++k) {
        const std::string name = channelName(k);
        header += "," + name + "," + name + "_touch";
    }
    return header;
}

std::string keyValueCsvRow(double seconds, std::span<const std::uint32_t> values,
                           std::uint16_t touchMask) {
    char time[32];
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
    output_->close();
    output_.reset();
    return false;
}

bool KeyValueRecordingWriter::writeRow(double seconds, std::span<const std::uint32_t> values,
                                       std::uint16_t touchMask) {
    const std::size_t count = std::min(values.size(), static_cast<std::size_t>(keyCount_));
    if (!write(keyValueCsvRow(seconds, values.first(count), touchMask) + "\r\n")) return false;
    ++rows_;
    return true;
}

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
    LineReadOptions options;
    options.lineLimit = maxLineLength + 1;
    RegularFileLines lines(options);
    if (const ReadError error = lines.open(path); !error.ok()) {
        result.error = error.describe(path);
        return result;
    }

    bool headerSeen = false;
    bool notARecording = false;
    std::size_t fieldCount = 0;
    std::vector<std::uint32_t> values;
    const LineCallback takeLine = [&](std::string_view line) {
        if (notARecording) return;
        const bool cut = line.size() > maxLineLength;
        if (!headerSeen) {
            headerSeen = true;
            const std::vector<std::string_view> header = splitFields(line);
            const std::size_t keyCount = (header.size() - 1) / 2;
            notARecording = cut || header.front() != "time_s" || header.size() % 2 != 1 ||
                            keyCount > maxKeys ||
                            line != keyValueCsvHeader(static_cast<int>(keyCount));
            fieldCount = header.size();
            values.assign(keyCount, 0);
            return;
        }
        if (line.empty()) return;
        const std::vector<std::string_view> fields = splitFields(line);
        double seconds = 0;
        bool ok = !cut && fields.size() == fieldCount && parseField(fields[0], seconds);
        std::uint16_t mask = 0;
        for (std::size_t k = 0; ok && k < values.size(); ++k) {
            unsigned touched = 0;
            ok = parseField(fields[1 + 2 * k], values[k]) &&
                 parseField(fields[2 + 2 * k], touched) && touched <= 1;
            if (touched) mask = static_cast<std::uint16_t>(mask | (1U << k));
        }
        if (!ok) {
            ++result.skippedRows;
            return;
        }
        ++result.rows;
        onRow(seconds, values, mask);
    };
    while (!notARecording && lines.step(takeLine)) {
    }
    if (!lines.error().ok()) {
        result.error = lines.error().describe(path);
    } else if (!headerSeen) {
        result.error = "\"" + path.string() + "\" is empty";
    } else if (notARecording) {
        result.error = "\"" + path.string() + "\" is not a key-value recording";
    }
    return result;
}

}  // namespace quor
