#pragma once
// Recording of the live key values to CSV, one row per key-values report:
//
//   time_s,K00,K00_touch,K01,K01_touch,...
//   0.000000,12,0,187,1,...
//
// time_s is the report's arrival in seconds since the recording started, to the microsecond: at
// the kit's full rate reports come a millisecond apart and the reader takes them in twos, so
// milliseconds would give two rows one time. K.. is the key's display value (1..199) and
// K.._touch its touch bit. Lines end with CR LF. Rows go to disk as they come, through a fixed
// buffer, so a recording of any length holds the same small memory.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/regular_file_reader.h"

namespace quor {

// Where the rows go. A failed write leaves the bytes written before it in place.
class RecordingOutput {
  public:
    virtual ~RecordingOutput() = default;
    // False on failure; error() says why.
    virtual bool write(std::string_view bytes) = 0;
    // Flushes and closes; false on failure.
    virtual bool close() = 0;
    virtual std::string error() const = 0;
};

// A file replaced from the start, written through a 64 KiB buffer. Nothing on failure to open,
// with the reason in `error`.
std::unique_ptr<RecordingOutput> openRecordingFile(const std::filesystem::path& path,
                                                   std::string& error);

std::string keyValueCsvHeader(int keyCount);
std::string keyValueCsvRow(double seconds, std::span<const std::uint32_t> values,
                           std::uint16_t touchMask);

class KeyValueRecordingWriter {
  public:
    // Writes the header for keys 0..keyCount-1 at once.
    KeyValueRecordingWriter(std::unique_ptr<RecordingOutput> output, int keyCount);
    ~KeyValueRecordingWriter();

    int keyCount() const { return keyCount_; }
    // False once a write failed: the output is closed then, what reached it stays, and every
    // later row is dropped. error() says why.
    bool writeRow(double seconds, std::span<const std::uint32_t> values, std::uint16_t touchMask);
    // Flushes and closes; returns "" or the error. Safe to call twice.
    std::string finish();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::uint64_t rowCount() const { return rows_; }

  private:
    bool write(std::string_view bytes);

    std::unique_ptr<RecordingOutput> output_;
    int keyCount_;
    std::uint64_t rows_ = 0;
    std::string error_;
};

// The rules every reader of recordings keeps. A line longer than this is no row (rows of 16 keys
// are under 120 characters).
inline constexpr std::size_t keyValueMaxLineLength = 1024;
inline constexpr int keyValueMaxKeys = 16;

// The number of keys of a header line as keyValueCsvHeader writes it, or nothing for any other
// line.
std::optional<int> keyValueHeaderKeys(std::string_view line);

// One row of a recording whose header named values.size() keys: the time, then each key's value
// and touch bit (0 or 1), all plain numbers as std::from_chars reads them, nothing more and
// nothing less. False for any other line (the reader skips and counts it).
bool parseKeyValueRow(std::string_view line, double& seconds, std::span<std::uint32_t> values,
                      std::uint16_t& touchMask);

// Reads a recording back, row by row, in constant memory. Rows that do not have the header's
// fields (a row cut short by a failed write, for example) are skipped and counted.
struct RecordingReadResult {
    enum class Problem { none, unreadable, empty, notARecording };
    std::string error;  // "" when the file was read
    Problem problem = Problem::none;
    ReadError readError;  // for `unreadable`
    int keyCount = 0;     // from the header
    std::uint64_t rows = 0;
    std::uint64_t skippedRows = 0;
};
using KeyValueRowCallback = std::function<void(
    double seconds, std::span<const std::uint32_t> values, std::uint16_t touchMask)>;
RecordingReadResult readKeyValueRecording(const std::filesystem::path& path,
                                          const KeyValueRowCallback& onRow);
// The same, telling `onHeader` the header's key count and the file's size before the first row,
// so that a caller that keeps the rows can make room for them at once.
RecordingReadResult readKeyValueRecording(
    const std::filesystem::path& path,
    const std::function<void(int keyCount, std::uint64_t fileBytes)>& onHeader,
    const KeyValueRowCallback& onRow);
// The lines under the reader's rules without reading them as rows: after the header, the row
// lines of each read block (empty lines left out) go to `onLines` together, valid during the
// call, for a caller that reads them its own way with parseKeyValueRow. The result's rows and
// skipped rows are left 0 for that caller to count.
using KeyValueLinesCallback = std::function<void(std::span<const std::string_view> lines)>;
RecordingReadResult readKeyValueLines(
    const std::filesystem::path& path,
    const std::function<void(int keyCount, std::uint64_t fileBytes)>& onHeader,
    const KeyValueLinesCallback& onLines);

}  // namespace quor
