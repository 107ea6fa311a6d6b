#include "display/core/waveform_csv.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "display/core/waveform_file.h"

namespace quor {

namespace {

// Rows are gathered into a buffer of about this size before they go to the stream.
constexpr std::size_t flushBytes = 256 * 1024;

void appendNumber(std::string& out, std::uint64_t v) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, result.ptr);
}

}  // namespace

int runExportCsv(const std::string& inPath, const std::string& outPath, std::ostream& out,
                 std::ostream& err) {
    WaveformValues lastValue{};
    WaveformFileReader reader(lastValue);
    if (std::string error = reader.open(inPath); !error.empty()) {
        err << "export-csv: " << error << '\n';
        return 1;
    }

    const bool toStdout = outPath == "-";
    const std::filesystem::path target(outPath);
    std::filesystem::path part = target;
    part += ".~" + std::to_string(::getpid()) + ".part";
    std::ofstream file;
    if (!toStdout) {
        file.open(part, std::ios::binary | std::ios::trunc);
        if (!file) {
            err << "export-csv: cannot create \"" << outPath << "\": " << std::strerror(errno)
                << '\n';
            return 1;
        }
    }
    std::ostream& sink = toStdout ? out : file;
    auto fail = [&](const std::string& message) {
        err << "export-csv: " << message << '\n';
        if (!toStdout) {
            file.close();
            std::error_code ec;
            std::filesystem::remove(part, ec);
        }
        return 1;
    };

    std::string rows = waveformCsvHeader;
    rows += '\n';
    std::uint64_t sample = 0;
    const std::string error = reader.readAll([&](const WaveformValues& values) {
        appendNumber(rows, ++sample);
        for (std::uint16_t v : values) {
            rows += ',';
            appendNumber(rows, v);
        }
        rows += '\n';
        if (rows.size() >= flushBytes) {
            sink.write(rows.data(), static_cast<std::streamsize>(rows.size()));
            rows.clear();
        }
    });
    sink.write(rows.data(), static_cast<std::streamsize>(rows.size()));
    sink.flush();
    if (!error.empty()) return fail(error);
    if (!sink) return fail("cannot write \"" + outPath + "\"");
    if (!toStdout) {
        file.close();
        if (!file) return fail("cannot write \"" + outPath + "\"");
        std::error_code ec;
        std::filesystem::rename(part, target, ec);
        if (ec) return fail("cannot replace \"" + outPath + "\": " + ec.message());
    }
    if (reader.skippedLines() > 0) {
        err << "export-csv: skipped " << reader.skippedLines()
            << " line(s) outside the waveform data format\n";
    }
    return 0;
}

}  // namespace quor
