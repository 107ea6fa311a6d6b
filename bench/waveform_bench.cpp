// Memory and full-view redraw of the waveform recording at the kit's full rate (1 000 reports/s,
// 16 channels), beside a plain QCPGraph holding the same points. Prints one line per figure.
//
// Memory is the heap in use (malloc's own count), measured before and after recording; the log's
// records spilled to a temporary file are on disk and reported apart. A redraw is what the window
// does after a change with both axes automatic: rescaleAxes + replot into a 900 x 650 widget,
// 16 lines with 2 px pens. The plain graph is measured at full length too, not extrapolated.
//
// Then a day: 86.4 M reports fed in bulk to the store (series and log), with the process's
// resident memory, the full view, a 10 s view at the end, and views from 1 s to 6 h in the
// middle (on disk); the slowest of the zoomed views is redraw_ms_24h_zoom_worst.
// Files: the save and the import of the 1 h log, each beside `cp` and `wc -l` of the same file,
// run in the same process a moment apart. Key figures are also printed as key=value lines.
#include <malloc.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "recording/waveform_file.h"
#include "recording/waveform_log.h"
#include "waveform/waveform_plottable.h"

namespace {

constexpr int channelCount = 16;
constexpr std::size_t reportsPerSecond = 1000;
constexpr std::size_t tenMinutes = 600 * reportsPerSecond;
constexpr std::size_t oneHour = 3600 * reportsPerSecond;
constexpr std::size_t reportLength = 65;

const std::array<QColor, channelCount> channelColours{
    QColor(0, 0, 255),   QColor(0, 128, 128),   QColor(0, 0, 128),     QColor(128, 0, 0),
    QColor(255, 0, 255), QColor(128, 128, 0),   QColor(128, 0, 128),   QColor(0, 0, 0),
    QColor(0, 255, 255), QColor(128, 128, 128), QColor(0, 255, 0),     QColor(166, 202, 240),
    QColor(0, 102, 204), QColor(255, 255, 0),   QColor(160, 160, 164), QColor(192, 220, 192)};

double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

double residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
    }
    return 0;
}

double cpuSeconds(int who) {
    struct rusage usage {};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall time of a shell command, and in `cpu` the CPU time (user + system) of its processes.
double secondsOf(const std::string& command, double& cpu) {
    QElapsedTimer timer;
    timer.start();
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    if (std::system(command.c_str()) != 0) std::printf("command failed: %s\n", command.c_str());
    cpu = cpuSeconds(RUSAGE_CHILDREN) - before;
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double peakRssBytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// Measurement-like values: a slow drift per channel, noise, and now and then a touch.
class Source {
  public:
    std::array<std::uint16_t, channelCount> values(std::size_t report) {
        std::array<std::uint16_t, channelCount> v{};
        for (int k = 0; k < channelCount; ++k) {
            state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
            const int noise = static_cast<int>((state_ >> 33) % 41) - 20;
            const bool touched = (report / 1500 + static_cast<std::size_t>(k)) % 23 == 0;
            const int drift =
                static_cast<int>((report / 997 + static_cast<std::size_t>(k) * 50) % 300);
            v[static_cast<std::size_t>(k)] =
                static_cast<std::uint16_t>(1200 + 40 * k + drift + noise + (touched ? 900 : 0));
        }
        return v;
    }

    static std::array<std::uint8_t, reportLength> report(
        const std::array<std::uint16_t, channelCount>& v) {
        std::array<std::uint8_t, reportLength> bytes{};
        bytes[1] = 0x3B;
        bytes[4] = 0x57;
        for (std::size_t k = 0; k < channelCount; ++k) {
            bytes[7 + 2 * k] = static_cast<std::uint8_t>(v[k] >> 8);
            bytes[8 + 2 * k] = static_cast<std::uint8_t>(v[k] & 0xFF);
        }
        return bytes;
    }

  private:
    std::uint64_t state_ = 88172645463325252ULL;
};

std::unique_ptr<QCustomPlot> makePlot() {
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(900, 650);
    plot->show();
    QCoreApplication::processEvents();
    return plot;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Timing {
    double medianMs = 0;
    double maxMs = 0;
    double medianCpuMs = 0;
};

Timing timeRedraw(QCustomPlot& plot, int runs) {
    // The first replot after new data also builds tick label caches; the window redraws all the
    // time, so steady state is what counts.
    plot.rescaleAxes();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        plot.rescaleAxes();
        plot.replot(QCustomPlot::rpImmediateRefresh);
        cpu.push_back(threadCpuMs() - cpuStart);
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms[ms.size() / 2], ms.back(), cpu[cpu.size() / 2]};
}

void printRedraw(const char* what, const char* length, Timing t, int runs) {
    std::printf("full-view redraw, %s, %s: %.1f ms (median of %d, max %.1f ms; CPU time %.1f ms)\n",
                what, length, t.medianMs, runs, t.maxMs, t.medianCpuMs);
}

const char* lengthName(std::size_t reports) {
    return reports == oneHour ? "1 h" : reports == tenMinutes ? "10 min" : "1 s";
}

void benchWaveformStore(const std::filesystem::path& workDir) {
    constexpr int runs = 20;
    auto plot = makePlot();
    std::vector<quor::WaveformPlottable*> lines;
    for (int k = 0; k < channelCount; ++k) {
        auto* line = new quor::WaveformPlottable(plot->xAxis, plot->yAxis);
        line->setPen(QPen(channelColours[static_cast<std::size_t>(k)], 2));
        lines.push_back(line);
    }
    auto log = std::make_unique<quor::WaveformLog>();
    const double heapEmpty = heapBytes();

    Source source;
    std::size_t recorded = 0;
    // One second first: the chart's own share of a redraw (axes, grid, labels), whatever the data.
    for (std::size_t until : {std::size_t{reportsPerSecond}, tenMinutes, oneHour}) {
        for (; recorded < until; ++recorded) {
            const auto values = source.values(recorded);
            const auto report = Source::report(values);
            log->appendReport(report);
            for (int k = 0; k < channelCount; ++k) {
                lines[static_cast<std::size_t>(k)]->series().append(
                    values[static_cast<std::size_t>(k)]);
            }
        }
        const double samples = static_cast<double>(recorded) * channelCount;
        std::size_t seriesBytes = 0;
        for (const auto* line : lines) seriesBytes += line->series().memoryBytes();
        std::printf(
            "memory, waveform store + log, %s (%.1f M samples): %.2f bytes/sample "
            "(series %.2f, log %.3f); log journal on disk %.1f MB\n",
            lengthName(until), samples / 1e6, (heapBytes() - heapEmpty) / samples,
            static_cast<double>(seriesBytes) / samples,
            static_cast<double>(log->memoryBytes()) / samples,
            static_cast<double>(log->journalBytes()) / 1e6);
        printRedraw("waveform plottables", lengthName(until), timeRedraw(*plot, runs), runs);
    }

    const std::filesystem::path file = workDir / "VuveZaruzChanel.txt";
    const std::filesystem::path copy = workDir / "VuveZaruzChanel-cp.txt";
    std::error_code ec;
    const double rssBefore = peakRssBytes();
    // Twice each, alternating, the better of the two: both sides get the same page cache.
    double saveSeconds = 1e9;
    double cpSeconds = 1e9;
    double saveCpu = 1e9;
    double cpCpu = 1e9;
    std::string error;
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        error = log->save(file);
        saveCpu = std::min(saveCpu, cpuSeconds(RUSAGE_SELF) - cpuBefore);
        saveSeconds = std::min(saveSeconds, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        double cpu = 0;
        cpSeconds = std::min(cpSeconds,
                             secondsOf("cp '" + file.string() + "' '" + copy.string() + "'", cpu));
        cpCpu = std::min(cpCpu, cpu);
        std::filesystem::remove(copy, ec);
    }
    std::printf(
        "save of the 1 h log: %.2f s, %.0f MB written, peak resident memory grew %.1f MB%s%s; "
        "cp of the file: %.2f s (CPU time: save %.2f s, cp %.2f s)\n",
        saveSeconds, static_cast<double>(std::filesystem::file_size(file, ec)) / 1e6,
        (peakRssBytes() - rssBefore) / 1e6, error.empty() ? "" : ", error: ", error.c_str(),
        cpSeconds, saveCpu, cpCpu);

    double importSeconds = 1e9;
    double wcSeconds = 1e9;
    double importCpu = 1e9;
    double wcCpu = 1e9;
    std::size_t importedReports = 0;
    std::size_t progressCalls = 0;
    std::string importError;
    for (int round = 0; round < 2; ++round) {
        // As the window does: rows gathered per step, handed to each channel in one append.
        std::array<quor::ChannelSeries, channelCount> imported;
        std::array<std::vector<std::uint16_t>, channelCount> rows;
        quor::WaveformValues last{};
        quor::WaveformFileReader reader(last);
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        importError = reader.open(file);
        auto takeRow = [&](const quor::WaveformValues& v) {
            for (std::size_t k = 0; k < channelCount; ++k) rows[k].push_back(v[k]);
        };
        progressCalls = 0;
        while (reader.step(takeRow, 512 * 1024)) {
            for (std::size_t k = 0; k < channelCount; ++k) {
                imported[k].appendMany(rows[k]);
                rows[k].clear();
            }
            ++progressCalls;
        }
        importSeconds = std::min(importSeconds, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        importCpu = std::min(importCpu, cpuSeconds(RUSAGE_SELF) - cpuBefore);
        if (importError.empty()) importError = reader.error();
        importedReports = imported[0].size();
        double cpu = 0;
        wcSeconds =
            std::min(wcSeconds, secondsOf("wc -l '" + file.string() + "' > /dev/null", cpu));
        wcCpu = std::min(wcCpu, cpu);
    }
    std::printf(
        "import of the 1 h file: %.2f s, %zu reports, %zu steps%s%s; wc -l: %.2f s (CPU time: "
        "import %.2f s, wc %.2f s)\n",
        importSeconds, importedReports, progressCalls,
        importError.empty() ? "" : ", error: ", importError.c_str(), wcSeconds, importCpu, wcCpu);
    std::printf("save_vs_cp_1h=%.2f\n", saveSeconds / cpSeconds);
    std::printf("import_vs_wc_1h=%.2f\n", importSeconds / wcSeconds);
    std::printf("save_vs_cp_1h_cpu=%.2f\n", saveCpu / cpCpu);
    std::printf("import_vs_wc_1h_cpu=%.2f\n", importCpu / wcCpu);
    std::filesystem::remove(file, ec);
}

// A day at the full rate, fed in bulk: per step a few seconds of reports, each channel's values
// in one append, every report into the log.
void benchDay() {
    constexpr std::size_t day = 24 * 3600 * reportsPerSecond;
    constexpr std::size_t step = 8192;
    constexpr int runs = 20;
    malloc_trim(0);
    const double residentStart = residentBytes();
    QElapsedTimer feedTimer;
    feedTimer.start();
    auto plot = makePlot();
    std::vector<quor::WaveformPlottable*> lines;
    for (int k = 0; k < channelCount; ++k) {
        auto* line = new quor::WaveformPlottable(plot->xAxis, plot->yAxis);
        line->setPen(QPen(channelColours[static_cast<std::size_t>(k)], 2));
        lines.push_back(line);
    }
    auto log = std::make_unique<quor::WaveformLog>();

    std::array<std::vector<std::uint16_t>, channelCount> values;
    for (auto& v : values) v.resize(step);
    std::uint64_t noise = 88172645463325252ULL;
    std::array<std::uint8_t, reportLength> report{};
    report[1] = 0x3B;
    report[4] = 0x57;
    std::size_t stored = 0;
    for (std::size_t first = 0; first < day; first += step) {
        const std::size_t n = std::min(step, day - first);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t r = first + i;
            noise ^= noise << 13;
            noise ^= noise >> 7;
            noise ^= noise << 17;
            for (std::size_t k = 0; k < channelCount; ++k) {
                const bool touched = (r / 1500 + k) % 23 == 0;
                const std::uint16_t v =
                    static_cast<std::uint16_t>(1200 + 40 * k + (r / 997 + k * 50) % 300 +
                                               ((noise >> (4 * k)) & 31) + (touched ? 900 : 0));
                values[k][i] = v;
                report[7 + 2 * k] = static_cast<std::uint8_t>(v >> 8);
                report[8 + 2 * k] = static_cast<std::uint8_t>(v & 0xFF);
            }
            log->appendReport(report);
        }
        for (std::size_t k = 0; k < channelCount; ++k) {
            stored += lines[k]->series().appendMany({values[k].data(), n});
        }
    }
    const double feedSeconds = static_cast<double>(feedTimer.elapsed()) / 1000;
    const double samples = static_cast<double>(day) * channelCount;
    std::size_t storeBytes = log->memoryBytes();
    std::uint64_t diskBytes = log->journalBytes();
    for (const auto* line : lines) {
        storeBytes += line->series().memoryBytes();
        diskBytes += line->series().spilledBytes();
    }
    std::printf("day: %.1f M samples fed in %.1f s (%zu kept%s%s)\n", samples / 1e6, feedSeconds,
                stored, lines[0]->series().storeError().empty() ? "" : ", store error: ",
                lines[0]->series().storeError().c_str());

    const Timing full = timeRedraw(*plot, runs);
    printRedraw("waveform plottables", "24 h", full, runs);

    auto timeView = [&](double lower, double upper) {
        std::vector<double> ms;
        std::vector<double> cpu;
        for (int i = 0; i <= runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = threadCpuMs();
            plot->xAxis->setRange(lower, upper);
            plot->yAxis->rescale();
            plot->replot(QCustomPlot::rpImmediateRefresh);
            if (i == 0) continue;
            cpu.push_back(threadCpuMs() - cpuStart);
            ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::sort(cpu.begin(), cpu.end());
        return Timing{ms[ms.size() / 2], ms.back(), cpu[cpu.size() / 2]};
    };
    const double end = static_cast<double>(day - 1);
    const Timing zoom = timeView(end - 10 * reportsPerSecond, end);
    std::printf(
        "10 s view at the end of 24 h: %.1f ms (median of %d, max %.1f ms; CPU time %.1f ms)\n",
        zoom.medianMs, runs, zoom.maxMs, zoom.medianCpuMs);
    const double middle = static_cast<double>(day / 2);
    const Timing zoomMiddle = timeView(middle, middle + 10 * reportsPerSecond);
    std::printf(
        "10 s view in the middle of 24 h (on disk): %.1f ms (median of %d, max %.1f ms; CPU time "
        "%.1f ms)\n",
        zoomMiddle.medianMs, runs, zoomMiddle.maxMs, zoomMiddle.medianCpuMs);

    // Views of every width in between, in the middle of the day: the coarsest ones read the
    // summaries, the finest the samples on disk.
    double worstZoomMs = std::max(zoom.medianMs, zoomMiddle.medianMs);
    for (const double seconds : {1.0, 60.0, 600.0, 3600.0, 6 * 3600.0}) {
        const Timing t = timeView(middle, middle + seconds * reportsPerSecond);
        std::printf("%g s view in the middle of 24 h: %.1f ms (median of %d, max %.1f ms)\n",
                    seconds, t.medianMs, runs, t.maxMs);
        worstZoomMs = std::max(worstZoomMs, t.medianMs);
    }

    const double resident = residentBytes();
    std::printf(
        "resident memory: %.0f MB at start of the day part, %.0f MB after; store in memory "
        "%.0f MB, on disk %.0f MB\n",
        residentStart / 1e6, resident / 1e6, static_cast<double>(storeBytes) / 1e6,
        static_cast<double>(diskBytes) / 1e6);
    std::printf("resident_mb_24h=%.0f\n", resident / 1e6);
    std::printf("bytes_per_sample_24h=%.3f\n", static_cast<double>(storeBytes) / samples);
    std::printf("disk_bytes_per_sample_24h=%.2f\n", static_cast<double>(diskBytes) / samples);
    std::printf("redraw_ms_24h_full=%.1f\n", full.medianMs);
    std::printf("redraw_ms_24h_zoom=%.1f\n", zoom.medianMs);
    std::printf("redraw_ms_24h_zoom_middle=%.1f\n", zoomMiddle.medianMs);
    std::printf("redraw_ms_24h_zoom_worst=%.1f\n", worstZoomMs);
    std::printf("redraw_cpu_ms_24h_full=%.1f\n", full.medianCpuMs);
    std::printf("redraw_cpu_ms_24h_zoom=%.1f\n", zoom.medianCpuMs);
}

void benchPlainGraph() {
    constexpr int runs = 3;
    auto plot = makePlot();
    std::vector<QCPGraph*> graphs;
    for (int k = 0; k < channelCount; ++k) {
        QCPGraph* graph = plot->addGraph();
        graph->setPen(QPen(channelColours[static_cast<std::size_t>(k)], 2));
        graphs.push_back(graph);
    }
    const double heapEmpty = heapBytes();
    Source source;
    std::size_t recorded = 0;
    // One second first: the chart's own share of a redraw (axes, grid, labels), whatever the data.
    for (std::size_t until : {std::size_t{reportsPerSecond}, tenMinutes, oneHour}) {
        for (; recorded < until; ++recorded) {
            const auto values = source.values(recorded);
            for (int k = 0; k < channelCount; ++k) {
                graphs[static_cast<std::size_t>(k)]->addData(static_cast<double>(recorded),
                                                             values[static_cast<std::size_t>(k)]);
            }
        }
        const double samples = static_cast<double>(recorded) * channelCount;
        std::printf(
            "memory, plain QCPGraph (points only), %s (%.1f M samples): %.2f bytes/sample\n",
            lengthName(until), samples / 1e6, (heapBytes() - heapEmpty) / samples);
        printRedraw("plain QCPGraph (adaptive sampling on)", lengthName(until),
                    timeRedraw(*plot, runs), runs);
    }
}

// What a plain line list costs for the log: one text line per report.
void benchPlainTextLog() {
    const double heapEmpty = heapBytes();
    Source source;
    QStringList lines;
    for (std::size_t r = 0; r < oneHour; ++r) {
        const auto report = Source::report(source.values(r));
        lines.append(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(report.data()), reportLength)
                .toHex()
                .toUpper()));
    }
    const double samples = static_cast<double>(oneHour) * channelCount;
    std::printf("memory, plain text-line log, 1 h (%zu lines): %.2f bytes/sample\n",
                static_cast<std::size_t>(lines.size()), (heapBytes() - heapEmpty) / samples);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Figures appear as they are measured, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    std::printf("waveform recording at %zu reports/s, %d channels, chart 900 x 650\n",
                reportsPerSecond, channelCount);
    std::error_code ec;
    const std::filesystem::path workDir = std::filesystem::temp_directory_path(ec);
    // Ours first, so the peak-memory figure of the save is not hidden by the plain graph's peak.
    // "files": only the 1 h recording and its files; "day": only the day.
    const std::string only = argc > 1 ? argv[1] : "";
    if (only != "day") benchWaveformStore(workDir);
    if (only != "files") benchDay();
    if (!only.empty()) return 0;
    benchPlainGraph();
    benchPlainTextLog();
    return 0;
}
