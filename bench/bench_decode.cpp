// Reports decoded per second through the report decoder with every widget update it makes: the
// key chart for key-values reports, the waveform window (16 ticked channels) and the waveform log
// for waveform reports. Replots are coalesced to the display rate; their rate is printed beside.
//
// Two sources, each for key values and for waveforms:
// - the virtual kit (QuorK3A) streaming at 1 000 reports per second through the reader thread,
//   as the real kit does (the figure should be 1 000: the GUI keeps pace);
// - flat out: reports decoded back to back on the GUI thread, events processed after each, as
//   the hand-over from the reader does it. This is the headroom above the kit's rate.
//
// The kit runs end with key=value lines: the GUI thread's share of one core, the key chart's
// frames per second and the reports decoded per second, and the same figures with the first
// version's way of redrawing (the whole chart up to 60 times a second, labels painted per
// report), measured in the same run as the baseline:
//   gui_core_pct_keys_1000, updates_per_s_keys_1000, reports_per_s_keys_1000,
//   baseline_gui_core_pct_keys_1000, baseline_updates_per_s_keys_1000,
//   gui_core_pct_wave16_1000, baseline_gui_core_pct_wave16_1000, max_pending_reports
// process_core_pct_* adds the reader thread and the virtual kit's own work.
//
// Then "保存数据" and "导入数据" of a long recording (default 10 minutes at 1 000 reports per
// second): time taken and the longest time the event loop was held up during the import.
//
// Usage: bench_decode [seconds per kit run, default 5] [reports per flat-out run, default 20000]
//                     [minutes of recording to save and import, default 10]
// Runs headless unless QT_QPA_PLATFORM says otherwise.
#include <time.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/application.h"
#include "app/report_dispatch.h"
#include "keychart/key_chart.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "ui/headless_platform.h"
#include "ui/replot_coalescer.h"
#include "virtualkit/virtual_kit.h"
#include "waveform/tform3.h"
#include "waveform/waveform_plottable.h"

namespace {

using namespace quor;

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double threadCpuSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}
double processCpuSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

void runEventLoop(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Counters {
    long reports = 0;
    long keyChartReplots = 0;
    long waveformReplots = 0;
};

struct Figures {
    double guiCorePct = 0;
    double processCorePct = 0;
    double reportsPerSecond = 0;
    double keyChartFramesPerSecond = 0;
    double waveformFramesPerSecond = 0;
};

struct Measure {
    Counters before;
    double wallStart = 0;
    double cpuStart = 0;
    double processCpuStart = 0;
    QElapsedTimer clock;

    explicit Measure(const Counters& now) : before(now) {
        clock.start();
        cpuStart = threadCpuSeconds();
        processCpuStart = processCpuSeconds();
    }

    Figures print(const char* what, const Counters& now) const {
        const double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
        const double cpu = threadCpuSeconds() - cpuStart;
        const double processCpu = processCpuSeconds() - processCpuStart;
        const double reports = static_cast<double>(now.reports - before.reports);
        std::printf(
            "%-44s %9.0f reports/s decoded  %6.1f us GUI time per report  GUI thread busy %5.1f "
            "%%  replots/s: key chart %5.1f, waveform window %5.1f\n",
            what, reports / seconds, reports > 0 ? cpu / reports * 1e6 : 0.0, cpu / seconds * 100.0,
            static_cast<double>(now.keyChartReplots - before.keyChartReplots) / seconds,
            static_cast<double>(now.waveformReplots - before.waveformReplots) / seconds);
        Figures f;
        f.guiCorePct = cpu / seconds * 100.0;
        f.processCorePct = processCpu / seconds * 100.0;
        f.reportsPerSecond = reports / seconds;
        f.keyChartFramesPerSecond =
            static_cast<double>(now.keyChartReplots - before.keyChartReplots) / seconds;
        f.waveformFramesPerSecond =
            static_cast<double>(now.waveformReplots - before.waveformReplots) / seconds;
        return f;
    }
};

void setChecksum(std::array<std::uint8_t, 65>& r) {
    unsigned sum = 0;
    for (std::size_t i = 1; i < 64; ++i) sum += r[i];
    r[64] = static_cast<std::uint8_t>(~sum);
}

// Key values of 16 keys with a moving touch, or waveform samples of 16 channels.
std::array<std::uint8_t, 65> syntheticReport(bool waveform, long n) {
    std::array<std::uint8_t, 65> r{};
    r[1] = 0x3B;
    r[2] = 0x3F;
    r[4] = waveform ? 0x57 : 0x5A;
    for (std::size_t k = 0; k < 16; ++k) {
        const long phase = (n / 50 + static_cast<long>(k) * 7) % 64;
        const long value = waveform ? 1200 + 40 * static_cast<long>(k) + phase * 9 : phase * 3;
        r[7 + 2 * k] = static_cast<std::uint8_t>(value >> 8);
        r[8 + 2 * k] = static_cast<std::uint8_t>(value & 0xFF);
    }
    const unsigned touched = static_cast<unsigned>(n / 200 % 16);
    r[57] = static_cast<std::uint8_t>((1U << touched) >> 8);
    r[58] = static_cast<std::uint8_t>((1U << touched) & 0xFF);
    setChecksum(r);
    return r;
}

void saveAndImport(Application& app, PresetFileDialogs& dialogs, long reports) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VuveZaruzChanel.txt"));
    dialogs.answerAlways(path);
    TForm3& form3 = app.form3();
    WaveformLog& log = app.form1().waveformLog();
    log.clear();
    for (long n = 0; n < reports; ++n) {
        const std::array<std::uint8_t, 65> r = syntheticReport(true, n);
        log.appendReport(r);
    }
    form3.show();

    QElapsedTimer clock;
    clock.start();
    form3.Button(3)->click();
    const double saveSeconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    const double megabytes = static_cast<double>(QFileInfo(path).size()) / 1e6;
    std::printf("save %ld lines (%.0f MB): %.2f s, %.0f MB/s\n", reports, megabytes, saveSeconds,
                megabytes / saveSeconds);

    form3.close();
    // A timer that should run every 10 ms shows how long the event loop waits between turns.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    ticker.start();
    sinceTick.start();
    clock.restart();
    form3.Button(4)->click();
    const double importSeconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    longestGap = std::max(longestGap, sinceTick.elapsed());
    ticker.stop();
    std::printf(
        "import %ld lines: %.2f s, %.0f lines/s, %zu points per channel, event loop held up at "
        "most %lld ms\n",
        reports, importSeconds, static_cast<double>(reports) / importSeconds,
        form3.Series(1)->series().pointCount(), static_cast<long long>(longestGap));
    for (int n = 1; n <= 16; ++n) form3.CheckBox(n)->setChecked(true);
    for (const char* which : {"first", "next"}) {
        clock.restart();
        form3.replotNow();
        std::printf("full-view replot of the imported 16 channels (%s): %.1f ms\n", which,
                    static_cast<double>(clock.nsecsElapsed()) * 1e-6);
    }
    form3.close();
    dialogs.answerAlways(QString());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int kitSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const long flatOutReports = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
    const long fileMinutes = argc > 3 ? std::max(0, std::atoi(argv[3])) : 10;

    virtualkit::VirtualKit::Options kitOptions;
    kitOptions.chipCode = 1;  // QuorK3A, the model the tool starts on
    kitOptions.streaming = false;
    kitOptions.reportsPerSecond = 1000;
    virtualkit::VirtualKit kit(kitOptions);
    SilentMessageBoxes boxes;
    PresetFileDialogs dialogs;
    SkippedPause pause;
    NoDeviceChanges deviceChanges;
    Platform platform{&kit, &boxes, &dialogs, &pause, &deviceChanges};
    auto app = std::make_unique<Application>(platform);
    TForm1& form1 = app->form1();
    TForm3& form3 = app->form3();
    SessionState& state = app->state();
    if (state.writeHandle == noHandle) {
        std::fprintf(stderr, "the virtual kit did not open\n");
        return 1;
    }

    Counters counters;
    std::size_t maxPending = 0;
    app->link().setReportHandler([&] {
        ++counters.reports;
        maxPending = std::max(maxPending, app->link().pendingReports());
        app->dispatch().decodeCurrentReport();
    });
    // Frames of the key chart (a layer redraw or a whole replot) and replots of the waveform
    // window, counted where they are made.
    KeyChart& keyChart = form1.keyChart();
    auto countFrames = [&] {
        counters.keyChartReplots = keyChart.chartFrames();
        counters.waveformReplots = form3.replotsDrawn();
    };

    form1.show();
    runEventLoop(200);

    auto openWaveforms = [&] {
        form1.Button(3)->click();
        for (int n = 1; n <= 16; ++n) {
            form3.CheckBox(n)->setChecked(false);
            form3.CheckBox(n)->setChecked(true);
        }
    };
    auto closeWaveforms = [&] { form1.Button(3)->click(); };

    std::printf("bench_decode: %d s per kit run, %ld reports per flat-out run, %s\n", kitSeconds,
                flatOutReports, qPrintable(QApplication::platformName()));

    auto kitRun = [&](const char* what) {
        runEventLoop(300);
        countFrames();
        Measure m(counters);
        runEventLoop(kitSeconds * 1000);
        countFrames();
        return m.print(what, counters);
    };

    kit.setStreaming(true);
    const Figures keys = kitRun("key values, virtual kit at 1000/s");
    // For comparing two builds quickly: the key-value run and the frame costs only.
    const bool keysOnly = qEnvironmentVariable("BENCH_DECODE_ONLY") == QLatin1String("keys");
    if (keysOnly) {
        kit.setStreaming(false);
        std::printf("gui_core_pct_keys_1000=%.2f\nupdates_per_s_keys_1000=%.1f\n", keys.guiCorePct,
                    keys.keyChartFramesPerSecond);
    }
    if (!keysOnly) {
        keyChart.setRedraw(KeyChart::Redraw::wholeChart);
        const Figures keysBaseline = kitRun("key values, whole-chart redraw (baseline)");
        keyChart.setRedraw(KeyChart::Redraw::changedLayer);
        openWaveforms();
        const Figures wave = kitRun("waveforms 16 ch, virtual kit at 1000/s");
        form3.setReplotInterval(16);
        form3.setReplotShareBudget(0);
        const Figures waveBaseline = kitRun("waveforms 16 ch, 60 replots/s (baseline)");
        form3.setReplotInterval(ReplotCoalescer::defaultIntervalMs);
        form3.setReplotShareBudget(TForm3::replotShareBudget);
        closeWaveforms();
        kit.setStreaming(false);
        runEventLoop(300);

        std::printf("gui_core_pct_keys_1000=%.2f\n", keys.guiCorePct);
        std::printf("updates_per_s_keys_1000=%.1f\n", keys.keyChartFramesPerSecond);
        std::printf("reports_per_s_keys_1000=%.0f\n", keys.reportsPerSecond);
        std::printf("process_core_pct_keys_1000=%.2f\n", keys.processCorePct);
        std::printf("baseline_gui_core_pct_keys_1000=%.2f\n", keysBaseline.guiCorePct);
        std::printf("baseline_updates_per_s_keys_1000=%.1f\n",
                    keysBaseline.keyChartFramesPerSecond);
        std::printf("baseline_process_core_pct_keys_1000=%.2f\n", keysBaseline.processCorePct);
        std::printf("gain_gui_keys_1000=%.1f\n",
                    keys.guiCorePct > 0 ? keysBaseline.guiCorePct / keys.guiCorePct : 0.0);
        std::printf("gui_core_pct_wave16_1000=%.2f\n", wave.guiCorePct);
        std::printf("reports_per_s_wave16_1000=%.0f\n", wave.reportsPerSecond);
        std::printf("process_core_pct_wave16_1000=%.2f\n", wave.processCorePct);
        std::printf("updates_per_s_wave16_1000=%.1f\n", wave.waveformFramesPerSecond);
        std::printf("replot_interval_ms_wave16_1000=%d\n", form3.replotInterval());
        std::printf("baseline_gui_core_pct_wave16_1000=%.2f\n", waveBaseline.guiCorePct);
        std::printf("max_pending_reports=%zu\n", maxPending);
    }

    // What one frame of the key chart costs on the GUI thread: the layer redraw, and the paint
    // that puts the chart's cached pictures on the screen.
    {
        constexpr int frames = 200;
        QElapsedTimer clock;
        double cpu = threadCpuSeconds();
        for (int i = 0; i < frames; ++i) keyChart.liveLayer()->replot();
        const double layerUs = (threadCpuSeconds() - cpu) / frames * 1e6;
        cpu = threadCpuSeconds();
        for (int i = 0; i < frames; ++i) form1.Chart1->repaint();
        const double paintUs = (threadCpuSeconds() - cpu) / frames * 1e6;
        cpu = threadCpuSeconds();
        for (int i = 0; i < frames; ++i) form1.Chart1->replot(QCustomPlot::rpImmediateRefresh);
        const double wholeUs = (threadCpuSeconds() - cpu) / frames * 1e6;
        std::printf(
            "key chart frame: layer redraw %.0f us, chart paint %.0f us, whole replot %.0f us\n",
            layerUs, paintUs, wholeUs);
    }
    std::fflush(stdout);
    if (keysOnly) return 0;

    for (const bool waveform : {false, true}) {
        if (waveform) openWaveforms();
        runEventLoop(100);
        countFrames();
        Measure m(counters);
        for (long n = 0; n < flatOutReports; ++n) {
            state.reportBuffer = syntheticReport(waveform, n);
            ++counters.reports;
            app->dispatch().decodeCurrentReport();
            QCoreApplication::processEvents();
        }
        countFrames();
        m.print(waveform ? "waveforms 16 ch, flat out" : "key values, flat out", counters);
        if (waveform) closeWaveforms();
    }

    std::printf("waveform window: %zu points per channel, waveform log %zu lines\n",
                form3.Series(1)->series().size(), form1.waveformLog().lineCount());

    if (fileMinutes > 0) saveAndImport(*app, dialogs, fileMinutes * 60 * 1000);
    app.reset();
    return 0;
}
