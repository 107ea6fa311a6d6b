#include "display/core/waveform_csv.h"

#include <sys/stat.h>

#include <charconv>
#include <optional>

#include "base/atomic_file.h"
#include "display/core/waveform_file.h"

namespace quor {

namespace {

// Rows are gathered into a buffer of about this size before they go to the stream.
constexpr std::size_t flushBytes = 256 * 1024;

// One file under two names: a link, another spelling of the path, or a hard link.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void appendNumber(std::string& out, std::uint64_t v) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, result.ptr);
}

}  // namespace

int runExportCsv(const std::string& inPath, const std::string& outPath, std::ostream& out,
                 std::ostream& err) {
    auto fail = [&](const std::string& message) {
        err << "export-csv: " << message << '\n';
        return 1;
    };
    WaveformValues lastValue{};
    WaveformFileReader reader(lastValue);
    if (std::string error = reader.open(inPath); !error.empty()) return fail(error);

    const bool toStdout = outPath == "-";
    const std::string quotedOut = "\"" + outPath + "\"";
    std::optional<AtomicFileWriter> file;
    if (!toStdout) {
        // Replacing the input would lose the recording before a single row of it is read.
        if (sameFile(inPath, outPath)) return fail(quotedOut + " is the input file");
        file.emplace(outPath);
        std::string reason;
        if (!file->open(reason)) return fail(quotedOut + ": " + reason);
    }

    std::string writeError;
    auto emit = [&](const std::string& bytes) {
        if (!writeError.empty()) return;
        if (file) {
            std::string reason;
            if (!file->write(bytes, reason)) writeError = quotedOut + ": " + reason;
        } else if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            writeError = "cannot write to standard output";
        }
    };

    std::string rows = waveformCsvHeader;
    rows += '\n';
    std::uint64_t sample = 0;
    const auto onRow = [&](const WaveformValues& values) {
        appendNumber(rows, ++sample);
        for (std::uint16_t v : values) {
            rows += ',';
            appendNumber(rows, v);
        }
        rows += '\n';
        if (rows.size() >= flushBytes) {
            emit(rows);
            rows.clear();
        }
    };
    // A failed write ends the reading: the rest would go nowhere.
    while (writeError.empty() && reader.step(onRow)) {
    }
    if (!reader.error().empty()) return fail(reader.error());
    emit(rows);
    if (writeError.empty()) {
        std::string reason;
        if (file && !file->commit(reason)) writeError = quotedOut + ": " + reason;
        if (!file && !out.flush()) writeError = "cannot write to standard output";
    }
    if (!writeError.empty()) return fail(writeError);
    if (reader.skippedLines() > 0) {
        err << "export-csv: skipped " << reader.skippedLines()
            << " line(s) outside the waveform data format\n";
    }
    return 0;
}

}  // namespace quor
