// Finding and opening the kit, the outcome shown to the user, device changes, and the reader's
// hand-over to the GUI thread. The link runs against the virtual kit, without windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "kit/link/device_monitor.h"
#include "kit/link/kit_link.h"
#include "tests/support/scripted_platform.h"
#include "virtualkit/virtual_kit.h"

namespace quor {
namespace {

using namespace std::chrono_literals;
using virtualkit::VirtualKit;

// Options for a kit at interface position index out of interfaces; streaming is off, so only
// injected reports and the kit's answers arrive, and the large queue capacity leaves room for the
// 3000 reports one test injects.
VirtualKit::Options kitAt(int index, int interfaces) {
    VirtualKit::Options o;
    o.kitIndex = index;
    o.interfaceCount = interfaces;
    o.streaming = false;
    o.queueCapacity = 100000;
    return o;
}

// Builds a 65-byte data report whose sequence number n sits big-endian in bytes 7 and 8; n = 300
// gives 0x01 and 0x2C, and the handler rebuilds 256 * 1 + 44 = 300.
std::vector<std::uint8_t> sequencedReport(unsigned n) {
    std::vector<std::uint8_t> r(65, 0);
    // 0x3B marks a data report; a report with 0x3A here is not handed over.
    r[1] = 0x3B;
    r[2] = 0xEE;  // marks the test's own reports among the kit's answers
    r[4] = 0x5A;
    r[7] = static_cast<std::uint8_t>(n >> 8);
    r[8] = static_cast<std::uint8_t>(n);
    return r;
}

class LinkTest : public ::testing::Test {
  protected:
    // Every test goes through build: the kit doubles as the HID backend, the platform's boxes,
    // dialogs, pause and device changes are the scripted ones, and decoding starts enabled.
    void build(VirtualKit::Options options) {
        kit = std::make_unique<VirtualKit>(options);
        platform = Platform{kit.get(), &boxes, &dialogs, &pause, &changes};
        link = std::make_unique<KitLink>(state, platform);
        link->setTitleSink([this](const QString& t) { titles.push_back(t); });
        // allHandled counts every hand-over, the kit's own answers included; handled keeps only
        // the sequence numbers of reports carrying 0xEE.
        link->setReportHandler([this] {
            ++allHandled;
            if (state.reportBuffer[2] == 0xEE)
                handled.push_back(256u * state.reportBuffer[7] + state.reportBuffer[8]);
        });
        link->setDecodingEnabled(true);
    }
    void TearDown() override {
        // The link goes first, while the kit it opened devices from still exists.
        link.reset();
        kit.reset();
    }
    // Runs the GUI thread's events so the reader's hand-overs reach the handler; on timeout it
    // returns false without one last check of done.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    SessionState state;
    test::ScriptedBoxes boxes;
    test::ScriptedDialogs dialogs;
    test::RecordedPause pause;
    test::ManualDeviceChanges changes;
    Platform platform;
    std::unique_ptr<VirtualKit> kit;
    std::unique_ptr<KitLink> link;
    std::vector<QString> titles;
    std::vector<unsigned> handled;
    std::size_t allHandled = 0;
};

TEST_F(LinkTest, KitAtLastTriedIndexIsFoundAndAskedForReadback) {
    build(kitAt(19, 20));
    state.chipCode = 1;
    state.busAddress = 0xAC;
    state.supplyCode = 5;
    // The title must still be unset while the success box is open, because it changes only after
    // the box is closed.
    boxes.whileOpen = [this](const test::ShownBox&) { EXPECT_TRUE(titles.empty()); };
    link->connect();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, BoxIcon::information);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Open QUOR-KIT Device successful!!"));
    EXPECT_EQ(titles, std::vector<QString>{QStringLiteral(
                          "Quor Touch Tool V2.0                       QuorKit connected")});
    EXPECT_EQ(state.inputReportLength, 65);
    EXPECT_NE(state.writeHandle, noHandle);
    EXPECT_NE(state.readHandle, noHandle);
    EXPECT_TRUE(link->readerRunning());
    const auto frames = kit->frames();
    ASSERT_EQ(frames.size(), 1u);
    // The only frame sent is the readback, with command 0xA5 in byte 4 and again in byte 7.
    EXPECT_EQ(frames[0][4], 0xA5);
    EXPECT_EQ(frames[0][7], 0xA5);
    EXPECT_EQ(kit->openDeviceCount(), 2);  // the kit twice; every other interface was closed
}

// With 21 interfaces the kit sits at index 20, past the 20 positions (0..19) the search tries, so
// nothing is opened or written.
TEST_F(LinkTest, KitBeyondTwentyInterfacesIsNotFound) {
    build(kitAt(20, 21));
    link->connect();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, BoxIcon::warning);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("NO QUOR-KIT on your PC!!!! (read)\n\nReset hardware and try again"));
    EXPECT_EQ(titles, std::vector<QString>{QStringLiteral(
                          "Quor Touch Tool V2.0                       QuorKit unconnected")});
    EXPECT_EQ(state.writeHandle, noHandle);
    EXPECT_EQ(state.readHandle, noHandle);
    EXPECT_FALSE(link->readerRunning());
    EXPECT_TRUE(kit->frames().empty());
    EXPECT_EQ(kit->openDeviceCount(), 0);
}

// When listing itself fails, the warning is the short text, without the read note and the reset
// hint shown when a listing has no kit.
TEST_F(LinkTest, NoDeviceListHasItsOwnWarning) {
    auto options = kitAt(0, 4);
    options.listFails = true;
    build(options);
    link->connect();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, BoxIcon::warning);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("NO QUOR-KIT on your PC!!"));
    EXPECT_TRUE(titles.back().endsWith(QStringLiteral("QuorKit unconnected")));
}

// An interface that cannot be opened and one whose attributes cannot be read are both passed over,
// and the kit at index 3 is still found.
TEST_F(LinkTest, UnreadableInterfacesAreSkipped) {
    build(kitAt(3, 6));
    kit->setOpenFails(0, true);
    kit->setAttributesFail(1, true);
    link->connect();
    EXPECT_EQ(boxes.shown.at(0).icon, BoxIcon::information);
}

// A failed capabilities query leaves the previous input report length in the state and does not
// stop the connection.
TEST_F(LinkTest, CapabilitiesFailureKeepsPreviousLengthButStillConnects) {
    build(kitAt(0, 2));
    kit->setCapabilitiesFail(0, true);
    state.inputReportLength = 33;
    link->connect();
    EXPECT_EQ(state.inputReportLength, 33);
    EXPECT_TRUE(link->readerRunning());
}

// Each connect closes the previous connection's handles, so after three the kit still counts only
// two open devices, while each attempt shows its own box and sends its own readback.
TEST_F(LinkTest, ReconnectKeepsExactlyOneReaderAndClosesOldHandles) {
    build(kitAt(1, 3));
    link->connect();
    link->connect();
    link->connect();
    EXPECT_TRUE(link->readerRunning());
    EXPECT_EQ(kit->openDeviceCount(), 2);
    EXPECT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(kit->frames().size(), 3u);  // one readback per successful connection
}

// 3000 reports go in faster than the GUI thread takes them, and each must reach the handler
// exactly once and in sequence.
TEST_F(LinkTest, ReportsArriveInOrderExactlyOnceUnderAFastStream) {
    build(kitAt(0, 1));
    link->connect();
    constexpr unsigned count = 3000;
    for (unsigned n = 0; n < count; ++n) kit->injectReport(sequencedReport(n));
    ASSERT_TRUE(pumpUntil([&] { return handled.size() >= count; }));
    // Keeps pumping for 20 ms more so that a report handed over twice would show in the count.
    pumpUntil([] { return false; }, 20ms);
    ASSERT_EQ(handled.size(), count);
    for (unsigned n = 0; n < count; ++n) ASSERT_EQ(handled[n], n);
}

// With decoding off the reader keeps queuing; enabling it applies the whole queue at once.
TEST_F(LinkTest, NoReportIsAppliedBeforeDecodingIsEnabled) {
    build(kitAt(0, 1));
    link->setDecodingEnabled(false);
    link->connect();
    for (unsigned n = 0; n < 5; ++n) kit->injectReport(sequencedReport(n));
    // The kit's answer to the connection's readback waits in the queue too: five waiting is not
    // yet all five of ours. They are all in once the kit has none left and the reader holds none.
    ASSERT_TRUE(pumpUntil([&] {
        return kit->reportsWaiting() == 0 && !link->readerHoldsReport() &&
               link->pendingReports() >= 5;
    }));
    EXPECT_TRUE(handled.empty());
    link->setDecodingEnabled(true);
    // No events are pumped after enabling, so setDecodingEnabled itself handed the queued reports
    // to the handler; the readback's answer lacks 0xEE and is not recorded.
    EXPECT_EQ(handled, (std::vector<unsigned>{0, 1, 2, 3, 4}));
}

TEST_F(LinkTest, ReportsWithoutDataMarkerAreNotHandedOver) {
    build(kitAt(0, 1));
    link->connect();
    auto notData = sequencedReport(7);
    notData[1] = 0x3A;
    kit->injectReport(notData);
    kit->injectReport(sequencedReport(8));
    ASSERT_TRUE(pumpUntil([&] { return !handled.empty(); }));
    // Reports are handed over in order, so by the time 8 is handled, 7 has already been passed
    // over for its 0x3A marker.
    EXPECT_EQ(handled, std::vector<unsigned>{8});
}

// A declared length of 200 is kept as is, and a 200-byte report still reaches the handler with its
// sequence bytes intact.
TEST_F(LinkTest, DeclaredLengthAboveBufferNeverOverruns) {
    auto options = kitAt(0, 1);
    options.inputReportLength = 200;
    build(options);
    link->connect();
    EXPECT_EQ(state.inputReportLength, 200);
    std::vector<std::uint8_t> longReport(200, 0xAB);
    longReport[0] = 0;
    longReport[1] = 0x3B;
    longReport[2] = 0xEE;
    longReport[7] = 0x00;
    longReport[8] = 0x09;
    kit->injectReport(longReport);
    ASSERT_TRUE(pumpUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled[0], 9u);
}

// While streaming at 1000 reports per second, an unplug ends the reader, clears both handles,
// closes every device and sets the unconnected title without any further box.
TEST_F(LinkTest, UnplugMidStreamEndsUnconnectedWithoutABox) {
    build(kitAt(0, 2));
    link->connect();
    kit->setReportsPerSecond(1000);
    kit->setStreaming(true);
    ASSERT_TRUE(pumpUntil([&] { return allHandled > 20; }));
    kit->unplug();
    ASSERT_TRUE(pumpUntil([&] { return !link->readerRunning(); }));
    EXPECT_EQ(state.writeHandle, noHandle);
    EXPECT_EQ(state.readHandle, noHandle);
    EXPECT_TRUE(titles.back().endsWith(QStringLiteral("QuorKit unconnected")));
    EXPECT_EQ(boxes.shown.size(), 1u);  // only the success box of the connection
    EXPECT_EQ(kit->openDeviceCount(), 0);
}

// One row of the device-change table: the events delivered in order, the connection attempts
// expected (each shows one box), and the pauses.
struct DeviceChangeCase {
    const char* name;
    std::vector<int> events;
    int attempts;
    int pauses;  // 10 ms waits before an attempt made at a removal
};

class DeviceChangeTest : public LinkTest, public ::testing::WithParamInterface<DeviceChangeCase> {};

// ManualDeviceChanges delivers each event straight away, so attempts and pauses can be counted
// right after the loop.
TEST_P(DeviceChangeTest, ConnectionAttemptsFollowTheEventOrder) {
    const auto& c = GetParam();
    build(kitAt(0, 1));
    link->registerDeviceNotifications();
    ASSERT_TRUE(changes.started());
    for (int event : c.events) changes.deliver(event);
    EXPECT_EQ(static_cast<int>(boxes.shown.size()), c.attempts);
    EXPECT_EQ(static_cast<int>(pause.pauses.size()), c.pauses);
    for (int ms : pause.pauses) EXPECT_EQ(ms, 10);
}

// From the rows: an arrival followed by nodes-changed makes one attempt without a pause; a removal
// makes one attempt after one 10 ms pause only when nodes-changed came just before it; an event
// whose partner came in the other order makes none.
INSTANTIATE_TEST_SUITE_P(
    Orders, DeviceChangeTest,
    ::testing::Values(
        DeviceChangeCase{"arrival_then_nodes", {deviceArrival, deviceNodesChanged}, 1, 0},
        DeviceChangeCase{"nodes_then_arrival", {deviceNodesChanged, deviceArrival}, 0, 0},
        DeviceChangeCase{
            "nodes_arrival_nodes", {deviceNodesChanged, deviceArrival, deviceNodesChanged}, 1, 0},
        DeviceChangeCase{"nodes_then_removal", {deviceNodesChanged, deviceRemoveComplete}, 1, 1},
        DeviceChangeCase{"removal_then_nodes", {deviceRemoveComplete, deviceNodesChanged}, 0, 0},
        DeviceChangeCase{"plug_sequence_twice",
                         {deviceArrival, deviceNodesChanged, deviceArrival, deviceNodesChanged},
                         2,
                         0}),
    [](const auto& info) { return std::string(info.param.name); });

// After an unplug, the removal still triggers an attempt, which finds no kit and shows the
// not-found box; the reader stays stopped.
TEST_F(LinkTest, RemovalAttemptShowsNotFoundWhenKitIsGone) {
    build(kitAt(0, 2));
    link->registerDeviceNotifications();
    link->connect();
    kit->unplug();
    changes.deliver(deviceNodesChanged);
    changes.deliver(deviceRemoveComplete);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, QString::fromLatin1(kittext::noKitRead));
    EXPECT_FALSE(link->readerRunning());
}

// A udev add gives the arrival pair, a remove gives the removal pair, and any other action, such
// as change, gives nothing.
TEST(DeviceMonitor, UdevActionsMapToEventOrders) {
    EXPECT_EQ(deviceEventsForAction("add"), (std::vector<int>{deviceArrival, deviceNodesChanged}));
    EXPECT_EQ(deviceEventsForAction("remove"),
              (std::vector<int>{deviceRemoveComplete, deviceNodesChanged}));
    EXPECT_TRUE(deviceEventsForAction("change").empty());
}

// WM_DEVICECHANGE (0x219) for a device interface (type 5) gives the same pairs as udev; a volume
// (type 2), a bare nodes-changed broadcast and other messages give none.
TEST(DeviceMonitor, WindowsMessagesMapToEventOrders) {
    const struct {
        unsigned message;
        std::uintptr_t wParam;
        std::uint32_t type;
        std::vector<int> events;
    } cases[] = {
        {0x219, deviceArrival, 5, {deviceArrival, deviceNodesChanged}},
        {0x219, deviceRemoveComplete, 5, {deviceRemoveComplete, deviceNodesChanged}},
        {0x219, deviceArrival, 2, {}},
        {0x219, deviceNodesChanged, 0, {}},
        {0x219, 0x8003, 5, {}},  // removal pending
        {0x400, deviceArrival, 5, {}},
    };
    // Each case is checked on its own, and the streamed values name the failing case.
    for (const auto& c : cases) {
        EXPECT_EQ(deviceEventsForMessage(c.message, c.wParam, c.type), c.events)
            << c.message << " " << c.wParam << " " << c.type;
    }
}

}  // namespace
}  // namespace quor
