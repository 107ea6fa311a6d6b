// The tuning report on the virtual kit: records the key values and a waveform recording with an
// idle span (no finger) and touched spans (the kit's finger visits each key in turn), then prints
// what the tuning tools make of them: the touch margins and suggested thresholds of the key-value
// recording, the set-up saved beside the waveform data, the `analyze` CSV for K00's press, and
// each key's figures over its own press.
//
// Usage: tuning_report [seed, default 1]. Runs headless unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "app/application.h"
#include "app/report_dispatch.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "recording/waveform_file.h"
#include "tuning/core/analyze_command.h"
#include "tuning/key_value_recorder.h"
#include "tuning/touch_margins_window.h"
#include "ui/headless_platform.h"
#include "virtualkit/virtual_kit.h"
#include "waveform/tform3.h"
#include "waveform/waveform_setup_bar.h"

namespace {

using namespace quor;

constexpr int idleReports = 200;
constexpr int fingerReports = 800;  // eight visits of one second at 100 reports per second

// Runs the kit's scans one at a time and waits until each report was applied.
void scan(virtualkit::VirtualKit& kit, long& applied, int reports) {
    for (int i = 0; i < reports; ++i) {
        const long target = applied + 1;
        kit.step(1);
        for (int spins = 0; applied < target && spins < 100000; ++spins)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The samples of key k's press: the run around its highest value that stays within 90 % of the
// way from the idle level to the peak.
SampleRange pressOf(const std::vector<WaveformValues>& samples, int k, double idleLevel) {
    const auto key = static_cast<std::size_t>(k);
    std::size_t peak = idleReports;
    for (std::size_t i = idleReports; i < samples.size(); ++i)
        if (samples[i][key] > samples[peak][key]) peak = i;
    const double level = idleLevel + 0.9 * (samples[peak][key] - idleLevel);
    std::size_t first = peak, last = peak;
    while (first > idleReports && samples[first - 1][key] >= level) --first;
    while (last + 1 < samples.size() && samples[last + 1][key] >= level) ++last;
    return {first + 1, last + 1};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    const std::uint32_t seed = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 1;

    virtualkit::VirtualKit::Options options;
    options.streaming = false;
    options.seed = seed;
    virtualkit::VirtualKit kit(options);
    // Boxes are printed: the report shows what the tool would have said.
    SilentMessageBoxes boxes;
    boxes.heard = [](BoxIcon, const QString& text) {
        std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
    };
    PresetFileDialogs dialogs;
    SkippedPause pause;
    NoDeviceChanges deviceChanges;
    Platform platform{&kit, &boxes, &dialogs, &pause, &deviceChanges};
    Application app(platform);
    QTemporaryDir dir;

    // The kit is stepped, not clocked: the set-up's rate follows the kit's synthetic time.
    long applied = 0;
    app.waveformSetUp().steadySeconds = [&applied] { return static_cast<double>(applied) / 100.0; };
    auto keyValuesShown = app.dispatch().keyValuesShown;
    app.dispatch().keyValuesShown = [&](std::uint16_t mask, ReportDispatch::ArrivalTime arrival) {
        keyValuesShown(mask, arrival);
        ++applied;
    };
    auto waveformLogged = app.dispatch().waveformLogged;
    app.dispatch().waveformLogged = [&] {
        waveformLogged();
        ++applied;
    };

    // 1. Key values: idle, then the finger; recorded, then read back for the margins.
    const QString keysPath = dir.filePath(QStringLiteral("KeyValues.csv"));
    app.keyValueRecorder().start(keysPath);
    kit.setFingerEnabled(false);
    scan(kit, applied, idleReports);
    kit.setFingerEnabled(true);
    scan(kit, applied, fingerReports);
    app.keyValueRecorder().stop();
    app.touchMargins().loadRecording(keysPath);

    std::printf(
        "== touch margins of the key-value recording (%d reports, thresholds %d, marker %d)\n",
        idleReports + fingerReports, app.state().keyThreshold(0), 8 * app.state().keyThreshold(0));
    QTableWidget* table = app.touchMargins().table();
    std::printf(
        "key,threshold,marker,lowest_touched,highest_untouched,detection_margin,"
        "false_margin,suggestion\n");
    for (int r = 0; r < table->rowCount(); ++r) {
        const KeyMargin m = app.touchMargins().margin(r);
        std::printf("%s,%s,%d,%s,%s,%s,%s,%s\n", table->item(r, 0)->text().toUtf8().constData(),
                    table->item(r, 1)->text().toUtf8().constData(), m.marker,
                    table->item(r, 3)->text().toUtf8().constData(),
                    table->item(r, 4)->text().toUtf8().constData(),
                    table->item(r, 5)->text().toUtf8().constData(),
                    table->item(r, 6)->text().toUtf8().constData(),
                    m.suggestedThreshold ? std::to_string(*m.suggestedThreshold).c_str()
                    : m.separation == Separation::overlap ? "overlap: no threshold separates them"
                    : m.separation == Separation::noStepInGap ? "no whole step in the gap"
                                                              : "not enough data");
    }

    // 2. Waveforms: idle, then the finger; saved with the set-up beside it.
    app.form1().Button(3)->click();  // "查看实时值": the kit streams waveform reports
    kit.setFingerEnabled(false);
    scan(kit, applied, idleReports);
    kit.setFingerEnabled(true);
    scan(kit, applied, fingerReports);
    const QString dataPath = dir.filePath(QStringLiteral("VuveZaruzChanel.txt"));
    dialogs.answerAlways(dataPath);
    app.form3().Button3Click();

    QFile sidecar(dir.filePath(QStringLiteral("VuveZaruzChanel.json")));
    if (sidecar.open(QIODevice::ReadOnly)) {
        const QByteArray compact =
            QJsonDocument::fromJson(sidecar.readAll()).toJson(QJsonDocument::Compact);
        std::printf("\n== set-up saved beside the data (VuveZaruzChanel.json)\n%s\n",
                    compact.constData());
    }

    std::vector<WaveformValues> samples;
    WaveformValues lastValue{};
    importWaveformFile(dataPath.toStdString(), lastValue,
                       [&](const WaveformValues& v) { samples.push_back(v); });
    if (samples.size() < idleReports + 2) {
        std::fprintf(stderr, "only %zu samples recorded\n", samples.size());
        return 1;
    }
    auto idleLevel = [&](int k) {
        double sum = 0;
        for (int i = 0; i < idleReports; ++i)
            sum += samples[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
        return sum / idleReports;
    };

    const SampleRange idle{1, idleReports};
    const SampleRange k00 = pressOf(samples, 0, idleLevel(0));
    std::printf("\n== analyze %s --idle %llu:%llu --touch %llu:%llu   (%zu samples; K00's press)\n",
                "VuveZaruzChanel.txt", static_cast<unsigned long long>(idle.first),
                static_cast<unsigned long long>(idle.last),
                static_cast<unsigned long long>(k00.first),
                static_cast<unsigned long long>(k00.last), samples.size());
    if (runAnalyze({dataPath.toStdString(), idle, k00, 5.0}, std::cout))
        std::fprintf(stderr, "K00's press does not fit the recording\n");
    std::cout.flush();

    std::printf("\n== each enabled key over its own press (idle %llu:%llu)\n",
                static_cast<unsigned long long>(idle.first),
                static_cast<unsigned long long>(idle.last));
    std::printf("touch_span,channel,baseline,noise_pp,noise_rms,signal,snr,verdict\n");
    for (int k = 0; k < app.state().keyCount; ++k) {
        const SampleRange press = pressOf(samples, k, idleLevel(k));
        std::ostringstream out;
        runAnalyze({dataPath.toStdString(), idle, press, 5.0}, out);
        std::istringstream lines(out.str());
        std::string line;
        for (int n = 0; n <= k + 1 && std::getline(lines, line); ++n) {
        }
        std::printf("%llu:%llu,%s\n", static_cast<unsigned long long>(press.first),
                    static_cast<unsigned long long>(press.last), line.c_str());
    }
    return 0;
}
