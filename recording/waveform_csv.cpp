#include "recording/waveform_csv.h"

#include <charconv>
#include <filesystem>
#include <optional>

#include "base/atomic_file.h"
#include "base/os_file.h"
#include "recording/waveform_file.h"

namespace quor {

namespace {

// Rows are gathered into a buffer of about this size before they go to the stream.
constexpr std::size_t flushBytes = 256 * 1024;

// One file under two names: a link, another spelling of the path, or a hard link.
// (The system's file identity: device and inode, or on Windows volume and file index.)
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

void appendNumber(std::string& out, std::uint64_t v) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, result.ptr);
}

ExportCsvResult failed(ExportCsvResult::Outcome outcome, std::string reason = {}) {
    ExportCsvResult result;
    result.outcome = outcome;
    result.reason = std::move(reason);
    return result;
}

ExportCsvResult unreadable(const ReadError& error) {
    ExportCsvResult result = failed(ExportCsvResult::Outcome::unreadableInput);
    result.readError = error;
    return result;
}

}  // namespace

ExportCsvResult exportCsv(const std::string& inPath, const std::string& outPath,
                          std::ostream& out) {
    using Outcome = ExportCsvResult::Outcome;
    WaveformValues lastValue{};
    WaveformFileReader reader(lastValue);
    const std::filesystem::path input = os::pathFromUtf8(inPath);
    if (!reader.open(input).empty()) return unreadable(reader.readError());

    const bool toStdout = outPath == "-";
    std::optional<AtomicFileWriter> file;
    if (!toStdout) {
        // Replacing the input would lose the recording before a single row of it is read.
        const std::filesystem::path output = os::pathFromUtf8(outPath);
        if (sameFile(input, output)) return failed(Outcome::outputIsInput);
        file.emplace(output);
        std::string reason;
        if (!file->open(reason)) return failed(Outcome::unwritableOutput, reason);
    }

    std::optional<ExportCsvResult> writeFailure;
    auto emit = [&](const std::string& bytes) {
        if (writeFailure) return;
        if (file) {
            std::string reason;
            if (!file->write(bytes, reason))
                writeFailure = failed(Outcome::unwritableOutput, reason);
        } else if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            writeFailure = failed(Outcome::standardOutputFailed);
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
    while (!writeFailure && reader.step(onRow)) {
    }
    if (!reader.readError().ok()) return unreadable(reader.readError());
    emit(rows);
    if (!writeFailure) {
        std::string reason;
        if (file && !file->commit(reason)) writeFailure = failed(Outcome::unwritableOutput, reason);
        if (!file && !out.flush()) writeFailure = failed(Outcome::standardOutputFailed);
    }
    if (writeFailure) return *writeFailure;
    ExportCsvResult done;
    done.skippedLines = reader.skippedLines();
    return done;
}

}  // namespace quor
