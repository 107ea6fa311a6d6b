// Peak memory of reading the files that cost most when a file is held whole or as a list of
// lines: 200 MB on one line and 10 MB of empty lines, through the one file reader alone and
// through `generate --project` (the window's import). Each reading runs in a child process of
// its own, so that each peak (VmHWM) is its own; the first line is a `generate --model` run for
// comparison. Prints key=value lines, sizes in MB.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_file_reading
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/generate_command.h"
#include "app/subcommands.h"
#include "base/regular_file_reader.h"

namespace {

namespace fs = std::filesystem;

// The process's peak resident memory in kB, from /proc/self/status.
long peakResidentKb() {
    std::string status;
    if (!quor::readSmallFile("/proc/self/status", 1 << 20, status).ok()) return -1;
    const std::size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::strtol(status.c_str() + at + 6, nullptr, 10);
}

// Runs `work` in a child process and returns the child's peak in kB, or -1.
long peakOfChild(const std::function<void()>& work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(pipeEnds[0]);
        work();
        const long kb = peakResidentKb();
        const bool written = ::write(pipeEnds[1], &kb, sizeof kb) == sizeof kb;
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    long kb = -1;
    if (::read(pipeEnds[0], &kb, sizeof kb) != sizeof kb) kb = -1;
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return kb;
}

void generate(const QStringList& arguments) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    quor::SubcommandStreams io{outStream, errStream};
    quor::runGenerateCommand(arguments, io);
}

void readLines(const fs::path& path) {
    std::size_t lines = 0;
    quor::readFileLines(path, [&](std::string_view) { ++lines; });
}

void print(const char* key, long kb) {
    std::printf("%s=%.1f\n", key, static_cast<double>(kb) / 1024.0);
    std::fflush(stdout);
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "quor-bench-reading-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path folder = pattern;
    const fs::path oneLine = folder / "one_line.txt";
    std::ofstream(oneLine, std::ios::binary) << "";
    fs::resize_file(oneLine, std::uintmax_t{200} << 20);  // sparse: no disk, reads as NULs
    const fs::path emptyLines = folder / "empty_lines.txt";
    std::ofstream(emptyLines, std::ios::binary) << std::string(10u << 20, '\n');
    const QString output = QString::fromStdString((folder / "out.c").string());
    auto project = [&](const fs::path& path) {
        return QStringList{QStringLiteral("--project"), QString::fromStdString(path.string()),
                           QStringLiteral("--output"), output};
    };

    print("generate_model_only_peak_rss_mb", peakOfChild([&] {
              generate({QStringLiteral("--model"), QStringLiteral("QuorK3A"),
                        QStringLiteral("--output"), output});
          }));
    print("generate_project_one_line_200mb_peak_rss_mb",
          peakOfChild([&] { generate(project(oneLine)); }));
    print("generate_project_empty_lines_10mb_peak_rss_mb",
          peakOfChild([&] { generate(project(emptyLines)); }));
    print("reader_one_line_200mb_peak_rss_mb", peakOfChild([&] { readLines(oneLine); }));
    print("reader_empty_lines_10mb_peak_rss_mb", peakOfChild([&] { readLines(emptyLines); }));

    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
