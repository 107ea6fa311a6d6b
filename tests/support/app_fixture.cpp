#include "tests/support/app_fixture.h"

#include <QCoreApplication>
#include <thread>

#include "app/report_dispatch.h"
#include "keychart/key_chart.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"

namespace quor::test {

virtualkit::VirtualKit::Options manualKitOptions(const AppFixtureOptions& options) {
    virtualkit::VirtualKit::Options kitOptions;
    kitOptions.interfaceCount = options.interfaceCount;
    kitOptions.kitIndex = options.kitIndex;
    kitOptions.listFails = options.listFails;
    kitOptions.chipCode = options.chipCode;
    kitOptions.plugged = options.kitPlugged;
    kitOptions.streaming = false;
    kitOptions.inputReportLength = options.inputReportLength;
    kitOptions.reportId = options.reportId;
    kitOptions.serialNumber = options.serialNumber;
    if (options.board) kitOptions.board = *options.board;
    return kitOptions;
}

AppFixture::AppFixture(AppFixtureOptions options) : kit(manualKitOptions(options)) {
    DeviceChangeSource* changes = &deviceChanges;
    if (options.plugEventsFromKit) {
        kitDeviceChanges = std::make_unique<VirtualKitDeviceChanges>(kit);
        changes = kitDeviceChanges.get();
    }
    platform = Platform{&kit, &boxes, &dialogs, &pause, changes, options.kitChooser};
    app = std::make_unique<Application>(platform);
    // The start-up readback may or may not have reached the reader when the windows were made:
    // settle here so that every test starts with it applied.
    settle();
}

AppFixture::~AppFixture() {
    app.reset();
}

std::vector<std::vector<std::uint8_t>> AppFixture::frames() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& frame : kit.frames()) out.emplace_back(frame.begin(), frame.end());
    return out;
}

std::vector<std::uint8_t> AppFixture::makeReport(
    std::uint8_t type, std::initializer_list<std::pair<int, std::uint8_t>> bytes) {
    std::vector<std::uint8_t> r(65, 0);
    r[1] = 0x3B;
    r[4] = type;
    for (auto [n, v] : bytes) r.at(static_cast<std::size_t>(n)) = v;
    unsigned sum = 0;
    for (int i = 1; i < 64; ++i) sum += r[static_cast<std::size_t>(i)];
    r[64] = static_cast<std::uint8_t>(~sum);
    return r;
}

void AppFixture::applyReport(const std::vector<std::uint8_t>& bytes,
                             std::chrono::steady_clock::time_point arrival) {
    SessionState& s = state();
    if (s.inputReportLength == 0)
        s.inputReportLength = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 65));
    if (bytes.size() > s.reportBuffer.size()) s.reportBuffer.resize(bytes.size());
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), s.reportBuffer.size()),
                s.reportBuffer.begin());
    app->dispatch().decodeCurrentReport(arrival);
}

bool AppFixture::settleUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool AppFixture::linkIdle() {
    // Reports travel kit -> reader -> hand-over queue -> GUI. Read in this order, the counts
    // leave no gap: a report the kit still holds, one the reader took and has not queued, and
    // one in the queue each keep the link busy.
    if (kit.reportsWaiting() != 0 || link().readerHoldsReport()) return false;
    if (kit.reportsTaken() != link().reportsTakenByReaders()) return false;
    // The hand-overs the reader signalled run now; decoding may send frames that the kit answers.
    link().takeReaderWakeups();
    QCoreApplication::sendPostedEvents();
    // Value texts of a run of reports are written with the key chart's next frame.
    return link().pendingReports() == 0 && kit.reportsWaiting() == 0 &&
           !app->form1().keyChart().replotPending();
}

bool AppFixture::settle(std::chrono::milliseconds timeout) {
    return settleUntil([this] { return linkIdle(); }, timeout);
}

}  // namespace quor::test
