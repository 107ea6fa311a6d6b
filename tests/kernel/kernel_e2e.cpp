// The program on a kit behind the real kernel path: uhid -> hid-generic -> hidraw -> the hidapi
// backend -> the reader thread -> the windows, with the real udev device monitor. Runs inside the
// test VM beside the kit emulator (kit_emulator.cpp), which it cues through the emulator's
// control FIFO. Only the message boxes are scripted (the real ones are modal). Every check prints
// one "CHECK ok" or "CHECK FAIL" line on the console; the last line says PASS or FAIL.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/application.h"
#include "kit/hid/hidapi_backend.h"
#include "kit/link/device_monitor.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "tests/support/scripted_platform.h"
#include "ui/real_platform.h"

namespace {

using namespace std::chrono_literals;
using quor::test::ShownBox;

int failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("CHECK %s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

// Processes events until done() holds or the timeout passes. The VM is slow (no KVM), so the
// timeouts are generous; they bound a failure, they do not pace a pass.
bool settleUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

void settleFor(std::chrono::milliseconds time) {
    settleUntil([] { return false; }, time);
}

void cue(const std::string& line) {
    const int fd = ::open("/tmp/kit-control", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        check(false, "kit control FIFO opens");
        return;
    }
    const std::string text = line + "\n";
    check(::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()), "cue sent: " + line);
    ::close(fd);
}

bool hidrawPresent() {
    for (const auto& entry : std::filesystem::directory_iterator("/dev"))
        if (entry.path().filename().string().rfind("hidraw", 0) == 0) return true;
    return false;
}

// Several kits: takes the one with the serial number asked for, as the user would in the dialog.
class PickSerial : public quor::KitChooser {
public:
    std::size_t choose(const std::vector<std::string>& serials) override {
        asked.push_back(serials);
        for (std::size_t i = 0; i < serials.size(); ++i)
            if (serials[i] == wanted) return i;
        return serials.size();
    }
    std::string wanted = "QK-0002";
    std::vector<std::vector<std::string>> asked;
};

struct Run {
    quor::test::ScriptedBoxes boxes;
    quor::test::ScriptedDialogs dialogs;
    quor::RealPause pause;
    quor::hid::HidapiBackend hid;
    quor::UdevDeviceMonitor monitor;
    PickSerial chooser;
    quor::Platform platform{&hid, &boxes, &dialogs, &pause, &monitor, &chooser};
    std::unique_ptr<quor::Application> app;

    quor::TForm1& form1() { return app->form1(); }
    quor::SessionState& state() { return app->state(); }
    quor::KitLink& link() { return app->link(); }
    QString edit(int n) { return form1().Edit(n)->text(); }
    std::size_t boxesWith(const char* text) {
        std::size_t n = 0;
        for (const ShownBox& box : boxes.shown) n += box.text == QString::fromLatin1(text) ? 1 : 0;
        return n;
    }
    bool connected() {
        return form1().windowTitle() == quor::connectedTitle() && link().readerRunning() &&
               state().writeHandle != quor::noHandle && state().readHandle != quor::noHandle;
    }
    bool unconnected() {
        return form1().windowTitle() == quor::unconnectedTitle() && !link().readerRunning() &&
               state().writeHandle == quor::noHandle && state().readHandle == quor::noHandle;
    }
};

// After a new connection the readback refills the threshold boxes: blank them first, then wait
// for the kit's values.
bool readbackArrives(Run& run, const QString& key0, const QString& key1) {
    return settleUntil([&] { return run.edit(18) == key0 && run.edit(19) == key1 && run.edit(1) == "3H"; });
}

// Readback requests the emulator has answered so far (it keeps the count in a file).
int readbacksAsked() {
    std::FILE* f = std::fopen("/tmp/kit-readbacks", "r");
    if (f == nullptr) return 0;
    int n = 0;
    if (std::fscanf(f, "%d", &n) != 1) n = 0;
    std::fclose(f);
    return n;
}

QWidget* mainWindowBeingMade() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Form1")) return w;
    return nullptr;
}

void startUp(Run& run) {
    bool titleUnconnectedWhileOpen = false;
    int readbacksWhileOpen = -1;
    run.boxes.whileOpen = [&](const ShownBox& box) {
        if (box.text != QString::fromLatin1(quor::kittext::opened)) return;
        // The reader already runs; nothing may have been asked of the chip yet.
        settleFor(1500ms);
        readbacksWhileOpen = readbacksAsked();
        QWidget* form1 = mainWindowBeingMade();
        titleUnconnectedWhileOpen = form1 != nullptr && form1->windowTitle() == quor::unconnectedTitle();
    };
    run.app = std::make_unique<quor::Application>(run.platform);
    run.form1().show();
    run.boxes.whileOpen = nullptr;
    check(run.boxes.shown.size() == 1 && run.boxes.shown[0].icon == quor::BoxIcon::information &&
              run.boxes.shown[0].text == QString::fromLatin1(quor::kittext::opened),
          "the kit is found and opened: one success box");
    check(titleUnconnectedWhileOpen, "while the success box is open the title is still unconnected");
    check(readbacksWhileOpen == 0, "no readback asked while the success box is open");
    check(settleUntil([] { return readbacksAsked() == 1; }), "0xA5 sent once, after the box");
    check(run.connected(), "after the box: connected title, both handles open, reader running");
    check(run.state().inputReportLength == 65, "declared input report length 65");
    check(readbackArrives(run, "0AH", "0BH"), "0xA5 after the box: readback decoded into the threshold and sensitivity boxes");
}

void thresholdReachesKit(Run& run) {
    QLineEdit* box = run.form1().Edit(19);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("0CH"));
    QTest::keyClick(box, Qt::Key_Return);
    check(box->text() == "12", "typed threshold committed: key 1 box shows 12");
    check(settleUntil([&] { return box->text() == "0CH"; }), "the kit's echo of register 0x01 shows 0CH in the box");
}

void streamArrivesInOrder(Run& run, long count) {
    auto& log = run.form1().waveformLog();
    log.clear();
    QPushButton* toggle = run.form1().findChild<QPushButton*>(QStringLiteral("Button3"));
    check(toggle != nullptr, "waveform button exists");
    if (toggle == nullptr) return;
    toggle->click();  // 0x57: the kit streams waveform samples from now on
    settleFor(200ms);
    cue("stream " + std::to_string(count) + " 1000");
    const auto started = std::chrono::steady_clock::now();
    const bool all = settleUntil([&] { return log.lineCount() >= static_cast<std::size_t>(count); }, 120s);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    settleFor(300ms);  // nothing beyond the stream may follow
    check(all && log.lineCount() == static_cast<std::size_t>(count),
          std::to_string(log.lineCount()) + " of " + std::to_string(count) + " waveform reports logged (" +
              std::to_string(ms.count()) + " ms)");
    long outOfOrder = 0;
    for (std::size_t i = 0; i < log.lineCount(); ++i) {
        const std::string line = log.line(i);
        const long seq = line.size() >= 8 ? std::stol(line.substr(4, 4), nullptr, 16) : -1;
        if (seq != static_cast<long>(i)) ++outOfOrder;
    }
    check(outOfOrder == 0, "sequence numbers 0.." + std::to_string(count - 1) + " in order (" +
                               std::to_string(outOfOrder) + " out of place)");
    check(run.link().droppedReports() == 0, "no report dropped by the hand-over");
    toggle->click();  // 0x5A: back to key values
    settleFor(200ms);
}

void unplugAndReplug(Run& run) {
    const std::size_t successBoxes = run.boxesWith(quor::kittext::opened);
    cue("unplug");
    check(settleUntil([&] { return run.unconnected(); }), "unplug: the reader ends, the handles close, the title says unconnected");
    run.form1().Edit(18)->setText(QString());
    run.form1().Edit(19)->setText(QString());
    cue("plug");
    check(settleUntil([&] { return run.connected(); }), "replug: connected again, reader running");
    check(run.boxesWith(quor::kittext::opened) > successBoxes, "replug: the success box again");
    check(readbackArrives(run, "0AH", "0CH"), "replug: readback decoded (key 1 keeps the written 0x0C)");
}

// A kit unplugged while its success box is still open: once the box is closed, the title, the
// handles and the reader must say the kit is gone.
void unplugWhileBoxOpen(Run& run) {
    cue("unplug");
    settleUntil([&] { return run.unconnected(); });
    bool armed = true;
    run.boxes.whileOpen = [&](const ShownBox& box) {
        if (!armed || box.text != QString::fromLatin1(quor::kittext::opened)) return;
        armed = false;
        cue("unplug");
        settleUntil([] { return !hidrawPresent(); }, 10s);
        settleFor(1000ms);
    };
    cue("plug");
    check(settleUntil([&] { return !armed && run.unconnected(); }),
          "unplugged while the success box was open: unconnected title, no handles, no reader");
    settleFor(1000ms);
    run.boxes.whileOpen = nullptr;
    check(run.unconnected(), "and it stays so");
}

// Numbered reports (report id 1) and a 128-byte input report: frames must carry the kit's id
// (the emulator answers nothing else), long reports must pass the check at their last byte.
void otherDescriptor(Run& run, const char* name, std::uint16_t expectedLength) {
    run.form1().Edit(18)->setText(QString());
    run.form1().Edit(19)->setText(QString());
    cue(std::string("descriptor ") + name);
    check(settleUntil([&] { return run.connected() && run.state().inputReportLength == expectedLength; }),
          std::string(name) + " descriptor: connected, declared length " + std::to_string(expectedLength));
    check(readbackArrives(run, "0AH", "0CH"), std::string(name) + " descriptor: readback decoded");
    QLineEdit* box = run.form1().Edit(20);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("0DH"));
    QTest::keyClick(box, Qt::Key_Return);
    check(settleUntil([&] { return box->text() == "0DH"; }), std::string(name) + " descriptor: threshold echo comes back");
}

void longLogLines(Run& run) {
    auto& log = run.form1().waveformLog();
    streamArrivesInOrder(run, 200);
    check(log.lineCount() > 0 && log.line(0).size() == 2u * 129, "128-byte reports: log lines carry all 129 bytes");
}

// A second kit plugged in beside the first: the user is asked, the chosen kit is opened.
void severalKits(Run& run) {
    run.form1().Edit(18)->setText(QString());
    check(std::system("kit_emulator --control /tmp/kit2-control --serial QK-0002 --threshold-base 0x30 &") == 0,
          "a second kit emulator started");
    check(settleUntil([&] { return run.connected() && run.edit(18) == "30H"; }),
          "a second kit: connected to the one chosen (QK-0002), its readback decoded");
    std::vector<std::string> asked = run.chooser.asked.empty() ? std::vector<std::string>{} : run.chooser.asked.back();
    std::sort(asked.begin(), asked.end());
    check(asked == std::vector<std::string>{"QK-0001", "QK-0002"}, "the choice offered both serial numbers");
    QLineEdit* box = run.form1().Edit(21);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("0EH"));
    QTest::keyClick(box, Qt::Key_Return);
    check(settleUntil([&] { return box->text() == "0EH"; }), "the chosen kit echoes a threshold written to it");
    const int fd = ::open("/tmp/kit2-control", O_WRONLY | O_CLOEXEC);
    check(fd >= 0 && ::write(fd, "quit\n", 5) == 5, "the second kit told to quit");
    if (fd >= 0) ::close(fd);
    check(settleUntil([&] { return run.unconnected(); }), "the chosen kit unplugged: unconnected");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    {
        Run run;
        startUp(run);
        thresholdReachesKit(run);
        streamArrivesInOrder(run, 3000);
        unplugAndReplug(run);
        unplugWhileBoxOpen(run);
        otherDescriptor(run, "numbered", 65);
        otherDescriptor(run, "long", 129);
        longLogLines(run);
        severalKits(run);
        run.app.reset();
        check(true, "the program exits cleanly");
    }
    std::printf("KERNEL-E2E RESULT: %s (%d failed)\n", failures == 0 ? "PASS" : "FAIL", failures);
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
