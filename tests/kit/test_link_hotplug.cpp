// Pulling the kit out and plugging it in again, many times, while it streams: every report the
// GUI thread gets is new and in order, every cycle ends connected with one reader and two
// handles. Also built with ThreadSanitizer (see QUOR_TSAN), where it checks the hand-over.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>

#include "kit/link/kit_link.h"
#include "tests/support/scripted_platform.h"
#include "virtualkit/virtual_kit.h"

namespace quor {
namespace {

using namespace std::chrono_literals;
using virtualkit::VirtualKit;

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(LinkHotplug, StreamSurvivesRepeatedUnplugWithoutDuplicatesOrReordering) {
    VirtualKit::Options options;
    options.interfaceCount = 2;
    options.streaming = false;
    options.queueCapacity = 100000;
    VirtualKit kit(options);
    SessionState state;
    test::ScriptedBoxes boxes;
    test::ScriptedDialogs dialogs;
    test::RecordedPause pause;
    test::ManualDeviceChanges changes;
    Platform platform{&kit, &boxes, &dialogs, &pause, &changes};
    KitLink link(state, platform);

    std::vector<std::uint32_t> received;
    link.setReportHandler([&] {
        const auto& r = state.reportBuffer;
        if (r[2] != 0xEE) return;  // the kit's own answers
        received.push_back(std::uint32_t{r[5]} << 16 | std::uint32_t{r[7]} << 8 | r[8]);
    });
    link.setDecodingEnabled(true);
    link.registerDeviceNotifications();
    link.connect();
    ASSERT_TRUE(link.readerRunning());

    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> sent{0};
    std::thread producer([&] {
        while (!stop) {
            const std::uint32_t n = sent;
            std::vector<std::uint8_t> r(65, 0);
            r[1] = 0x3B;
            r[2] = 0xEE;
            r[4] = 0x5A;
            r[5] = static_cast<std::uint8_t>(n >> 16);
            r[7] = static_cast<std::uint8_t>(n >> 8);
            r[8] = static_cast<std::uint8_t>(n);
            kit.injectReport(std::move(r));
            sent = n + 1;
            std::this_thread::sleep_for(200us);
        }
    });

    constexpr int cycles = 60;
    int reconnected = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const std::size_t before = received.size();
        pumpUntil([&] { return received.size() > before + 5; }, 2s);
        kit.unplug();
        changes.deliver(deviceRemoveComplete);
        changes.deliver(deviceNodesChanged);
        pumpUntil([&] { return !link.readerRunning(); }, 2s);
        kit.plug();
        changes.deliver(deviceArrival);
        changes.deliver(deviceNodesChanged);
        if (link.readerRunning() && state.readHandle != noHandle) ++reconnected;
    }
    // A stretch of stream on the last connection, so that the last report sent is not one
    // that went out while the kit was away.
    const std::size_t before = received.size();
    pumpUntil([&] { return received.size() > before + 5; }, 2s);
    stop = true;
    producer.join();
    const std::uint32_t last = sent - 1;
    pumpUntil([&] { return !received.empty() && received.back() == last; });

    EXPECT_EQ(reconnected, cycles);
    EXPECT_TRUE(link.readerRunning());
    EXPECT_EQ(kit.openDeviceCount(), 2);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), last);
    for (std::size_t i = 1; i < received.size(); ++i) {
        ASSERT_LT(received[i - 1], received[i]) << "report " << i << " repeated or out of order";
    }
    link.shutdown();
    EXPECT_EQ(kit.openDeviceCount(), 0);
}

}  // namespace
}  // namespace quor
