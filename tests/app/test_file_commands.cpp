// export-csv run as the command line runs it: the rows reach standard output, and a standard
// output that takes nothing (a full disk) ends with exit 1 and one line on stderr, not a silent 0.
#include <gtest/gtest.h>

#include <QTextStream>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/application.h"
#include "app/command_line.h"
#include "display/core/waveform_csv.h"
#include "tests/display/temp_dir.h"

namespace quor {
namespace {

struct CommandRun {
    int code = -1;
    QString err;
};

CommandRun exportCsvTo(const char* outputDevice, const std::string& in) {
    CommandRun run;
    std::FILE* stream = std::fopen(outputDevice, "w");
    if (stream == nullptr) return run;
    {
        QTextStream out(stream);
        QTextStream err(&run.err);
        run.code = runCommandLine({QStringLiteral("quor-touch-tool"), QStringLiteral("export-csv"),
                                   QString::fromStdString(in), QStringLiteral("-")},
                                  out, err);
    }
    std::fclose(stream);
    return run;
}

TEST(ExportCsvCommand, StandardOutputThatTakesNothingFailsWithOneLine) {
    if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    const std::string dataLine = "003B0000570000" + std::string(64, '1') + std::string(52, '0');
    // Output within the buffers, found only by the last flush, and output far beyond them.
    for (const int lines : {1, 20'000}) {
        SCOPED_TRACE(lines);
        const std::string in = (dir.path() / "in.txt").string();
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < lines; ++i) file << dataLine << "\r\n";
        file.close();

        const CommandRun full = exportCsvTo("/dev/full", in);
        EXPECT_EQ(full.code, exitFailure);
        EXPECT_TRUE(full.err.contains(QStringLiteral("standard output"))) << full.err.toStdString();
        EXPECT_EQ(full.err.count(QLatin1Char('\n')), 1) << full.err.toStdString();

        const std::string csv = (dir.path() / "out.csv").string();
        const CommandRun written = exportCsvTo(csv.c_str(), in);
        EXPECT_EQ(written.code, exitOk) << written.err.toStdString();
        EXPECT_EQ(written.err, QString());
        std::ifstream back(csv, std::ios::binary);
        std::string header;
        std::getline(back, header);
        EXPECT_EQ(header, waveformCsvHeader);
    }
}

}  // namespace
}  // namespace quor
