#pragma once
// Reading a project or program file for the import without trusting its size or its kind: only
// regular files are read, lines are taken one at a time and a line longer than any the formats
// hold is skipped without ever being held whole, so memory follows what the import accepts, not
// the file's length or its number of lines.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "registers/core/import_parser.h"

namespace quor::registers {

// Longer than any line of a project or program file (the longest array line is under 100).
inline constexpr std::size_t importLineLimit = 4096;

using LineCallback = std::function<void(std::string_view line)>;

// Cuts a byte stream into lines as it arrives: CR, LF and CR LF each end a line (also when a CR
// LF pair is split between two pieces); a last line without an end counts. Lines longer than
// the limit are dropped.
class LineSplitter {
  public:
    explicit LineSplitter(std::size_t limit = importLineLimit) : limit_(limit) {}
    void feed(std::string_view bytes, const LineCallback& onLine);
    // Ends the stream: hands over a last line without a line end.
    void finish(const LineCallback& onLine);
    // Lines dropped for their length so far.
    std::size_t overlongLines() const { return overlong_; }

  private:
    void endLine(const LineCallback& onLine);

    std::size_t limit_;
    std::string line_;
    bool inLine_ = false;   // a line has begun (it may still be empty: "\r" then more)
    bool tooLong_ = false;  // the current line passed the limit
    bool afterCr_ = false;  // the last byte was a CR: an LF now ends nothing
    std::size_t overlong_ = 0;
};

// The steps of a file's content held in memory, line by line as the file import reads them.
// Cheap for small inputs: no copy of the content, no list of lines.
std::vector<ImportStep> parseImportBytes(std::string_view bytes);

enum class ImportReadFailure { none, notRegularFile, folder, system };

struct ImportReadResult {
    ImportReadFailure failure = ImportReadFailure::none;
    std::string systemError;  // the system's text when failure is `system`
    bool ok() const { return failure == ImportReadFailure::none; }
};

// Reads `path` through a LineSplitter. Devices, pipes and other files that are not regular are
// refused before a byte is read (a device such as /dev/zero never ends).
ImportReadResult readImportFile(const std::filesystem::path& path, const LineCallback& onLine);

}  // namespace quor::registers
