// Soak and hot-plug run of the whole application on the virtual kit.
//
// A producer thread sends numbered waveform reports at a steady rate (default 1 000 per second)
// through the virtual kit, the real reader and the real hand-over, while the waveform window is
// open with all 16 channels ticked. First the stream runs for --seconds; then the kit is pulled
// out and plugged in again --cycles times during the stream, each time through the device-change
// road the real program takes.
//
// Every report carries a sequence number and the plug generation it was sent in, so that the
// GUI side can tell reports lost within one connection (a fault) from reports in flight when the
// kit went away (expected), and can count duplicates and reports out of order.
//
// Prints key=value lines: reports sent and received, losses, duplicates, out-of-order, open file
// descriptors, threads and resident memory at start and end. With --check the exit code is 1
// when a goal is missed (a loss within a connection, a duplicate, a report out of order,
// descriptors or threads not back to their start count).
//
// Usage: soak [--seconds N] [--cycles N] [--rate N] [--check]
//   1 h soak and 1 000 cycles:  soak --seconds 3600 --cycles 1000
#include <dirent.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/application.h"
#include "app/report_dispatch.h"
#include "app/virtual_device_changes.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "ui/headless_platform.h"
#include "virtualkit/virtual_kit.h"
#include "waveform/tform3.h"

namespace {

using namespace quor;
using SteadyClock = std::chrono::steady_clock;

// Byte 2 and bytes 3, 5, 6 are not read by the program: they carry the plug generation and a
// 24-bit sequence number.
constexpr std::size_t generationByte = 2;
constexpr std::uint32_t sequenceMask = 0xFFFFFF;

std::vector<std::uint8_t> numberedReport(std::uint32_t sequence, std::uint8_t generation) {
    std::vector<std::uint8_t> r(65, 0);
    r[1] = 0x3B;
    r[generationByte] = generation;
    r[3] = static_cast<std::uint8_t>(sequence >> 16);
    r[4] = 0x57;
    r[5] = static_cast<std::uint8_t>(sequence >> 8);
    r[6] = static_cast<std::uint8_t>(sequence);
    for (std::size_t k = 0; k < 16; ++k) {
        const std::uint32_t value = 1000 + 50 * k + (sequence / 20 + k * 7) % 64 * 5;
        r[7 + 2 * k] = static_cast<std::uint8_t>(value >> 8);
        r[8 + 2 * k] = static_cast<std::uint8_t>(value);
    }
    unsigned sum = 0;
    for (std::size_t i = 1; i < 64; ++i) sum += r[i];
    r[64] = static_cast<std::uint8_t>(~sum);
    return r;
}

struct ProcessFigures {
    long fds = 0;
    long threads = 0;
    long rssKiB = 0;
};

long countEntries(const char* folder) {
    long n = 0;
    if (DIR* dir = ::opendir(folder)) {
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') ++n;
        }
        ::closedir(dir);
    }
    return n - 1;  // the directory stream itself
}

ProcessFigures processFigures() {
    ProcessFigures f;
    f.fds = countEntries("/proc/self/fd");
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Threads:")
            status >> f.threads;
        else if (key == "VmRSS:")
            status >> f.rssKiB;
        else
            status.ignore(4096, '\n');
    }
    return f;
}

void runEventLoop(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds or the time runs out.
bool runUntil(const std::function<bool()>& done, int milliseconds) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (SteadyClock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Sends numbered reports at a steady rate from its own thread, as the kit's firmware would.
class Producer {
  public:
    Producer(virtualkit::VirtualKit& kit, double rate) : kit_(kit), rate_(rate) {}
    ~Producer() { stop(); }

    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    long sent() const { return sent_.load(); }
    // Pulls the kit out under the producer's lock, so that every report stamped with the old
    // generation was sent before the unplug and every later one carries the new generation.
    void unplug() {
        std::lock_guard lock(sendMutex_);
        ++generation_;
        kit_.unplug();
    }

  private:
    void run() {
        const auto period = std::chrono::duration<double>(1.0 / rate_);
        const auto begin = SteadyClock::now();
        std::uint32_t sequence = 0;
        while (!stop_) {
            // Catch up in bursts when the scheduler was late, as a USB host would deliver them.
            const auto due = static_cast<std::uint32_t>(
                std::chrono::duration<double>(SteadyClock::now() - begin) / period);
            while (sequence < due && !stop_) {
                std::lock_guard lock(sendMutex_);
                kit_.injectReport(numberedReport(sequence & sequenceMask, generation_));
                ++sequence;
                ++sent_;
            }
            std::this_thread::sleep_until(
                begin + std::chrono::duration_cast<SteadyClock::duration>(period * (sequence + 1)));
        }
    }

    virtualkit::VirtualKit& kit_;
    double rate_;
    std::atomic<bool> stop_{false};
    std::atomic<long> sent_{0};
    std::mutex sendMutex_;
    std::uint8_t generation_ = 0;  // under sendMutex_
    std::thread thread_;
};

// The GUI side's view of the numbered reports.
struct Receipts {
    long received = 0;
    long duplicates = 0;
    long outOfOrder = 0;
    long lostInConnection = 0;  // gaps between two reports of one plug generation
    long lostAtUnplug = 0;      // gaps across a plug generation change: in flight at an unplug,
                                // or sent while the kit was away
    bool any = false;
    std::uint32_t last = 0;
    std::uint8_t lastGeneration = 0;

    void take(const std::array<std::uint8_t, 65>& r) {
        if (r[1] != 0x3B || r[4] != 0x57) return;
        const std::uint32_t sequence =
            (std::uint32_t{r[3]} << 16) | (std::uint32_t{r[5]} << 8) | r[6];
        const std::uint8_t generation = r[generationByte];
        ++received;
        if (any && sequence == last) {
            ++duplicates;
            return;
        }
        if (any && sequence < last) {
            ++outOfOrder;
            return;
        }
        if (any && sequence > last + 1) {
            (generation == lastGeneration ? lostInConnection : lostAtUnplug) += sequence - last - 1;
        }
        any = true;
        last = sequence;
        lastGeneration = generation;
    }
};

struct Options {
    int seconds = 30;
    int cycles = 50;
    double rate = 1000;
    bool check = false;
};

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            o.seconds = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--cycles" && hasValue)
            o.cycles = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--rate" && hasValue)
            o.rate = std::max(1.0, std::atof(argv[++i]));
        else if (arg == "--check")
            o.check = true;
        else {
            std::fprintf(stderr, "usage: soak [--seconds N] [--cycles N] [--rate N] [--check]\n");
            std::exit(2);
        }
    }
    return o;
}

void print(const char* key, long value) {
    std::printf("%s=%ld\n", key, value);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const Options options = parseOptions(argc, argv);
    QApplication qapp(argc, argv);

    virtualkit::VirtualKit::Options kitOptions;
    kitOptions.chipCode = 2;  // 16 keys, 16 waveform channels
    kitOptions.streaming = false;
    // Room for a long lag: a slow build (sanitizers) may fall behind the stream for a while
    // without the kit dropping reports, so any loss seen is the program's own.
    kitOptions.queueCapacity = 1 << 20;
    virtualkit::VirtualKit kit(kitOptions);
    SilentMessageBoxes boxes;
    PresetFileDialogs dialogs;  // no path: every dialog is cancelled
    SkippedPause pause;
    VirtualKitDeviceChanges deviceChanges(kit);
    Platform platform{&kit, &boxes, &dialogs, &pause, &deviceChanges};
    auto app = std::make_unique<Application>(platform);
    TForm1& form1 = app->form1();
    TForm3& form3 = app->form3();
    if (app->state().writeHandle == noHandle) {
        std::fprintf(stderr, "the virtual kit did not open\n");
        return 1;
    }
    form1.ComboBox1->setCurrentIndex(1);
    Q_EMIT form1.ComboBox1->activated(1);

    Receipts receipts;
    app->link().setReportHandler([&] {
        receipts.take(app->state().reportBuffer);
        app->dispatch().decodeCurrentReport();
    });
    form1.show();
    form1.Button(3)->click();  // the waveform window
    for (int n = 1; n <= 16; ++n) form3.CheckBox(n)->setChecked(true);
    runEventLoop(200);

    Producer producer(kit, options.rate);
    producer.start();
    // Warm up until the waveform log has opened its spill file, so that the start figures
    // include the descriptor a recording holds.
    runUntil([&] { return form1.waveformLog().spilledBytes() > 0; }, 5000);
    runEventLoop(200);
    const ProcessFigures start = processFigures();
    const auto began = SteadyClock::now();

    // Interim figures every 10 minutes of a long run.
    QTimer interim;
    interim.setInterval(600 * 1000);
    QObject::connect(&interim, &QTimer::timeout, [&] {
        const ProcessFigures now = processFigures();
        std::printf(
            "interim elapsed_s=%.0f reports_sent=%ld reports_received=%ld "
            "lost_within_connection=%ld duplicates=%ld out_of_order=%ld fds=%ld "
            "threads=%ld rss_kib=%ld\n",
            std::chrono::duration<double>(SteadyClock::now() - began).count(), producer.sent(),
            receipts.received, receipts.lostInConnection, receipts.duplicates, receipts.outOfOrder,
            now.fds, now.threads, now.rssKiB);
        std::fflush(stdout);
    });
    interim.start();
    if (options.seconds > 0) runEventLoop(options.seconds * 1000);
    interim.stop();

    auto connected = [&] {
        return app->link().readerRunning() && app->state().readHandle != noHandle;
    };
    long failedReconnects = 0;
    for (int cycle = 0; cycle < options.cycles; ++cycle) {
        producer.unplug();
        runUntil([&] { return !app->link().readerRunning(); }, 2000);
        runEventLoop(10);
        kit.plug();
        if (!runUntil(connected, 5000)) ++failedReconnects;
        runEventLoop(40);  // a stretch of stream on the new connection
    }

    producer.stop();
    // Let everything sent reach the windows: wait while reports keep arriving.
    const auto lastSent = static_cast<std::uint32_t>(producer.sent() - 1);
    for (long before = -1; receipts.received != before;) {
        before = receipts.received;
        if (runUntil([&] { return receipts.any && receipts.last == lastSent; }, 5000)) break;
    }
    runEventLoop(100);
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - began).count();
    const ProcessFigures end = processFigures();

    print("seconds", options.seconds);
    print("cycles", options.cycles);
    std::printf("elapsed_s=%.1f\n", elapsed);
    print("reports_sent", producer.sent());
    print("reports_received", receipts.received);
    print("lost_within_connection", receipts.lostInConnection);
    print("lost_in_flight_at_unplug", receipts.lostAtUnplug);
    print("lost_total",
          producer.sent() - (receipts.received - receipts.duplicates - receipts.outOfOrder));
    print("duplicates", receipts.duplicates);
    print("out_of_order", receipts.outOfOrder);
    print("failed_reconnects", failedReconnects);
    print("fds_start", start.fds);
    print("fds_end", end.fds);
    print("threads_start", start.threads);
    print("threads_end", end.threads);
    print("rss_kib_start", start.rssKiB);
    print("rss_kib_end", end.rssKiB);
    print("waveform_log_lines", static_cast<long>(form1.waveformLog().lineCount()));
    print("waveform_log_heap_bytes", static_cast<long>(form1.waveformLog().memoryBytes()));
    std::fflush(stdout);

    app.reset();
    if (!options.check) return 0;
    const bool ok = receipts.received > 0 && receipts.lostInConnection == 0 &&
                    receipts.duplicates == 0 && receipts.outOfOrder == 0 && failedReconnects == 0 &&
                    end.fds <= start.fds && end.threads <= start.threads;
    std::printf("goals_met=%d\n", ok ? 1 : 0);
    return ok ? 0 : 1;
}
