// The whole board check on the virtual kit at its real report rate: limits learnt from the
// virtual board, then one check against them, each timed from the command's start to its exit.
// The recording itself lasts the requested seconds of report time; everything beyond it is the
// check's overhead (start-up, import, settling, the pads' answer, the reports).
//
// Usage: bench_check [seconds, default 1]. Prints key=value lines.
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/check_command.h"
#include "app/headless_session.h"
#include "app/subcommands.h"
#include "registers/core/program_file.h"

namespace {

using namespace quor;

double timedCheck(const QStringList& arguments, int& code) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    SubcommandStreams io{outStream, errStream};
    const auto start = std::chrono::steady_clock::now();
    code = runSubcommand(*findSubcommand(QStringLiteral("check")), arguments, io);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    errStream.flush();
    if (!err.isEmpty()) std::fprintf(stderr, "%s", err.toUtf8().constData());
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    HeadlessGuiApplication gui;
    QTemporaryDir dir;
    registers::RegisterImage image{};
    for (std::size_t k = 0; k < 16; ++k) image[k] = 0x10;
    image[16] = 0x02;
    image[17] = 0x11;
    const QString project = dir.filePath(QStringLiteral("k3a.c"));
    {
        std::ofstream file(QFile::encodeName(project).toStdString(), std::ios::binary);
        file << registers::joinLinesCrLf(registers::programFileLines(1, 0xAC, image));
    }
    const QString limits = dir.filePath(QStringLiteral("limits.json"));
    const QString secondsText = QString::number(seconds);

    int learnCode = -1;
    const double learn = timedCheck(
        {"--project", project, "--learn", limits, "--seconds", secondsText, "--virtual-kit"},
        learnCode);
    int checkCode = -1;
    const double check =
        timedCheck({"--project", project, "--limits", limits, "--seconds", secondsText,
                    "--virtual-kit", "--junit", dir.filePath(QStringLiteral("check.xml"))},
                   checkCode);
    std::printf("check_requested_seconds=%.3f\n", seconds);
    std::printf("check_settle_seconds=%.3f\n", settleSeconds);
    std::printf("learn_seconds=%.3f\n", learn);
    std::printf("learn_exit=%d\n", learnCode);
    std::printf("check_seconds=%.3f\n", check);
    std::printf("check_overhead_seconds=%.3f\n", check - seconds);
    std::printf("check_exit=%d\n", checkCode);
    return learnCode == 0 && checkCode == 0 ? 0 : 1;
}
