// The virtual kit as a HID backend: the interface list, opening, handle directions, frame
// recording, unplugging and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "tests/virtualkit/vkit_test_support.h"
#include "virtualkit/virtual_kit.h"

namespace quor::virtualkit {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// Options for a kit that sends reports only when stepped, with `count` interfaces and the kit at
// `kitIndex`. With no background stream, a read queue holds only what a test caused.
VirtualKit::Options manual(int count = 4, int kitIndex = 0) {
    VirtualKit::Options o;
    o.interfaceCount = count;
    o.kitIndex = kitIndex;
    o.streaming = false;
    return o;
}

// Records a test failure if listing fails, but still returns whatever paths the call left behind.
std::vector<std::string> list(VirtualKit& kit) {
    std::vector<std::string> paths;
    EXPECT_TRUE(kit.enumerate(paths));
    return paths;
}

// Both ids must match. The neighbour test shows that other interfaces may carry one of the kit's
// ids.
bool isKitIds(const hid::Attributes& a) {
    return a.vendorId == 0x1FC9 && a.productId == 0x0003;
}

// One row: the requested interface count, the kit's index, and the list length the kit should then
// report.
struct Placement {
    int count;
    int kitIndex;
    int expectedListSize;
};

class KitPlacement : public ::testing::TestWithParam<Placement> {};

// Opens every listed path. Only the kit's index may carry the kit ids, and under default options
// it declares 65-byte input reports. The other interfaces only need a readable length. kitPath()
// must equal the path at the kit's index.
TEST_P(KitPlacement, KitIsListedAtItsIndexWithItsIdsAndLength) {
    const Placement p = GetParam();
    VirtualKit kit(manual(p.count, p.kitIndex));
    const auto paths = list(kit);
    ASSERT_EQ(static_cast<int>(paths.size()), p.expectedListSize);
    for (int i = 0; i < p.expectedListSize; ++i) {
        auto device = kit.open(paths[static_cast<std::size_t>(i)], false);
        ASSERT_NE(device, nullptr) << i;
        hid::Attributes ids;
        ASSERT_TRUE(device->attributes(ids));
        EXPECT_EQ(isKitIds(ids), i == p.kitIndex) << i;
        std::uint16_t length = 0;
        ASSERT_TRUE(device->inputReportLength(length));
        if (i == p.kitIndex) {
            EXPECT_EQ(length, 65);
        }
    }
    EXPECT_EQ(paths[static_cast<std::size_t>(p.kitIndex)], kit.kitPath());
}

// The rows put the kit first, last, at the end of a long list, and past the requested count. In
// the last row, count 2 with index 5 gives a list of 6, so index 5 exists.
INSTANTIATE_TEST_SUITE_P(Indexes, KitPlacement,
                         ::testing::Values(Placement{4, 0, 4}, Placement{4, 3, 4},
                                           Placement{21, 20, 21},
                                           // the count grows to hold the kit
                                           Placement{2, 5, 6}));

// With the kit at 3, interface 0 has the kit's vendor id with another product id, and interface 1
// has the reverse. A match on either id alone would therefore pick the wrong device.
TEST(VirtualKitList, NeighboursShareOneIdWithTheKitButNeverBoth) {
    VirtualKit kit(manual(4, 3));
    const auto paths = list(kit);
    hid::Attributes first, second;
    ASSERT_TRUE(kit.open(paths[0], false)->attributes(first));
    ASSERT_TRUE(kit.open(paths[1], false)->attributes(second));
    EXPECT_EQ(first.vendorId, 0x1FC9);
    EXPECT_NE(first.productId, 0x0003);
    EXPECT_EQ(second.productId, 0x0003);
    EXPECT_NE(second.vendorId, 0x1FC9);
}

// otherIds are handed out in list order, skipping the kit's slot. With three interfaces and the
// kit at 1, the first pair lands at 0 and the second at 2, even when that pair equals the kit's
// own ids.
TEST(VirtualKitList, GivenIdsAreUsedForTheOtherInterfaces) {
    auto o = manual(3, 1);
    o.otherIds = {{0x1234, 0x0001}, {0x1FC9, 0x0003}};
    VirtualKit kit(o);
    const auto paths = list(kit);
    hid::Attributes a;
    ASSERT_TRUE(kit.open(paths[2], false)->attributes(a));
    EXPECT_TRUE(isKitIds(a)) << "a second interface with the kit's ids, after the kit";
    ASSERT_TRUE(kit.open(paths[0], false)->attributes(a));
    EXPECT_EQ(a.vendorId, 0x1234);
}

// A failing list returns false and also empties the caller's vector, so the "stale" entry is gone.
// After the flag is cleared, the default four interfaces are listed again.
TEST(VirtualKitList, ListFailureCanBeSetAndCleared) {
    auto o = manual();
    o.listFails = true;
    VirtualKit kit(o);
    std::vector<std::string> paths{"stale"};
    EXPECT_FALSE(kit.enumerate(paths));
    EXPECT_TRUE(paths.empty());
    kit.setListFails(false);
    EXPECT_EQ(list(kit).size(), 4u);
}

// Each failure switch affects one index and one call. Open fails at 0. Attributes fail at 1 while
// the length still works. The length fails at 2 while attributes work. The switch is checked on
// each call, because clearing it lets the already open handle succeed.
TEST(VirtualKitList, FailuresAtOneIndexLeaveTheOthersAlone) {
    VirtualKit kit(manual(4, 2));
    kit.setOpenFails(0, true);
    kit.setAttributesFail(1, true);
    kit.setCapabilitiesFail(2, true);
    const auto paths = list(kit);
    EXPECT_EQ(kit.open(paths[0], false), nullptr);
    auto one = kit.open(paths[1], false);
    hid::Attributes ids;
    std::uint16_t length = 0;
    EXPECT_FALSE(one->attributes(ids));
    EXPECT_TRUE(one->inputReportLength(length));
    auto theKit = kit.open(paths[2], false);
    EXPECT_TRUE(theKit->attributes(ids));
    EXPECT_FALSE(theKit->inputReportLength(length));
    kit.setCapabilitiesFail(2, false);
    EXPECT_TRUE(theKit->inputReportLength(length));
    EXPECT_EQ(length, 65);
}

// A path opens only when it is the kit's prefix followed by a plain decimal index below the count.
// An empty index, 4 when the count is 4, a negative or trailing character, a space, or a foreign
// path all give nullptr.
TEST(VirtualKitList, PathsNotNamingAnInterfaceDoNotOpen) {
    VirtualKit kit(manual(4));
    for (const char* path : {"", "virtualkit:", "virtualkit:4", "virtualkit:-1", "virtualkit:1x",
                             "/dev/hidraw0", "virtualkit: 1"})
        EXPECT_EQ(kit.open(path, true), nullptr) << path;
}

// For lengths below, at and above 65, the declared length is also the size of every stepped
// report, and each report still passes the checksum check.
TEST(VirtualKitList, DeclaredLengthIsTheLengthOfEveryReport) {
    for (std::uint16_t length : {std::uint16_t{64}, std::uint16_t{65}, std::uint16_t{100}}) {
        auto o = manual();
        o.inputReportLength = length;
        VirtualKit kit(o);
        auto reader = kit.open(kit.kitPath(), true);
        std::uint16_t declared = 0;
        ASSERT_TRUE(reader->inputReportLength(declared));
        EXPECT_EQ(declared, length);
        kit.step(2);
        for (const Bytes& r : test::readAll(reader)) {
            EXPECT_EQ(r.size(), length);
            EXPECT_TRUE(test::reportPassesCheck(r)) << length;
        }
    }
}

// The bool passed to open picks a direction. A read handle refuses writes with -1, and a write
// handle returns readError on read. The reader's read returns 65 because the writer's command
// produced an answer.
TEST(VirtualKitHandles, ReadHandlesOnlyReadAndWriteHandlesOnlyWrite) {
    VirtualKit kit(manual());
    auto writer = kit.open(kit.kitPath(), false);
    auto reader = kit.open(kit.kitPath(), true);
    const auto frame = test::commandFrame(1, 0xA5);
    EXPECT_EQ(reader->write(frame.data(), frame.size()), -1);
    EXPECT_EQ(writer->write(frame.data(), frame.size()), 65);
    std::uint8_t buf[65];
    EXPECT_EQ(writer->read(buf, sizeof buf, 0), hid::readError);
    EXPECT_EQ(reader->read(buf, sizeof buf, 0), 65);
}

// Each read handle receives its own single copy of the write's answer and then nothing more, so
// readers do not compete for one queue. The writer plus two readers make three open devices.
TEST(VirtualKitHandles, EveryReadHandleGetsItsOwnCopyOfEachAnswer) {
    VirtualKit kit(manual());
    auto writer = kit.open(kit.kitPath(), false);
    auto a = kit.open(kit.kitPath(), true);
    auto b = kit.open(kit.kitPath(), true);
    const auto frame = test::writeFrame(1, 0x03, 0x0C);
    writer->write(frame.data(), frame.size());
    for (const auto& reader : {a, b}) {
        auto r = test::readReport(reader);
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)[4], 0xAA);
        EXPECT_FALSE(test::readReport(reader));
    }
    EXPECT_EQ(kit.openDeviceCount(), 3);
}

// A 4-byte buffer receives the first four bytes of the 10-byte report, so buf[3] holds the byte 2.
// A zero length or a null buffer is an error rather than an empty read.
TEST(VirtualKitHandles, ShortBufferGetsTheStartOfTheReport) {
    VirtualKit kit(manual());
    auto reader = kit.open(kit.kitPath(), true);
    kit.injectReport(Bytes{0, 0x3B, 1, 2, 3, 4, 5, 6, 7, 8});
    std::uint8_t buf[4] = {};
    EXPECT_EQ(reader->read(buf, sizeof buf, 0), 4);
    EXPECT_EQ(buf[3], 2);
    EXPECT_EQ(reader->read(buf, 0, 0), hid::readError);
    EXPECT_EQ(reader->read(nullptr, 4, 0), hid::readError);
}

// Six reports go into a queue of four. The oldest two, marked 0 and 1 in byte 5, are dropped,
// leaving 2 through 5 in order.
TEST(VirtualKitHandles, FullQueueDropsTheOldestReports) {
    auto o = manual();
    o.queueCapacity = 4;
    VirtualKit kit(o);
    auto reader = kit.open(kit.kitPath(), true);
    for (std::uint8_t i = 0; i < 6; ++i) kit.injectReport(Bytes{0, 0x3B, 0, 0, 0, i});
    const auto got = test::readAll(reader);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got.front()[5], 2);
    EXPECT_EQ(got.back()[5], 5);
}

// With nothing queued, reads on the kit time out at both 0 and 2. A non-kit interface also only
// times out, since nothing is ever queued for it.
TEST(VirtualKitHandles, QuietKitTimesOut) {
    VirtualKit kit(manual());
    auto reader = kit.open(kit.kitPath(), true);
    std::uint8_t buf[65];
    EXPECT_EQ(reader->read(buf, sizeof buf, 0), hid::readTimeout);
    EXPECT_EQ(reader->read(buf, sizeof buf, 2), hid::readTimeout);
    auto other = kit.open(list(kit)[1], true);
    EXPECT_EQ(other->read(buf, sizeof buf, 1), hid::readTimeout);
}

// Every whole 65-byte write to the kit is kept in write order, including one with a broken byte 10
// and one with a nonzero last byte. A 64-byte write is refused and not kept. frames() returns a
// snapshot, so clearFrames leaves the local vector at three.
TEST(VirtualKitFrames, EveryFrameIsRecordedInOrderAsWritten) {
    VirtualKit kit(manual());
    auto writer = kit.open(kit.kitPath(), false);
    auto good = test::writeFrame(1, 0x00, 0x04);
    auto bad = good;
    bad[10] ^= 0xFF;  // the kit keeps frames it does not act on too
    auto withTail = test::commandFrame(1, 0xA5);
    withTail[64] = 0x77;
    for (const auto* f : {&good, &bad, &withTail}) EXPECT_EQ(writer->write(f->data(), 65), 65);
    EXPECT_EQ(writer->write(good.data(), 64), -1) << "not a whole output report";
    const auto frames = kit.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], good);
    EXPECT_EQ(frames[1], bad);
    EXPECT_EQ(frames[2], withTail);
    EXPECT_EQ(frames[0][10], 0x66);
    kit.clearFrames();
    EXPECT_EQ(kit.frameCount(), 0u);
    EXPECT_EQ(frames.size(), 3u) << "frames() hands out copies";
}

// Only writes to the kit's own path are recorded. Another interface accepts the 65-byte write, but
// the frame count stays 0.
TEST(VirtualKitFrames, WritesToOtherInterfacesAreNotKitFrames) {
    VirtualKit kit(manual(3, 2));
    auto other = kit.open(list(kit)[0], false);
    const auto frame = test::commandFrame(1, 0xA5);
    EXPECT_EQ(other->write(frame.data(), frame.size()), 65);
    EXPECT_EQ(kit.frameCount(), 0u);
}

// waitForFrames returns true once the recorded count reaches the target, and false when the
// timeout runs out first, as for a second frame that never comes.
TEST(VirtualKitFrames, WaitForFramesSeesAWriteFromAnotherThread) {
    VirtualKit kit(manual());
    auto writer = kit.open(kit.kitPath(), false);
    std::thread t([&] {
        const auto frame = test::commandFrame(1, 0xA5);
        writer->write(frame.data(), frame.size());
    });
    // The thread's write may land before or after this wait starts; either way the wait must
    // succeed within 5 s.
    EXPECT_TRUE(kit.waitForFrames(1, 5s));
    t.join();
    EXPECT_FALSE(kit.waitForFrames(2, 1ms));
}

// Unplugging removes only the kit's path, so the list drops from 4 to 3. It refuses new opens and
// kills open kit handles: reads report device gone, writes return -1 and attributes fail. A handle
// to another interface keeps working. After plugging back in, old handles stay dead and only a
// fresh open works.
TEST(VirtualKitPlug, UnpluggedKitLeavesTheListAndItsHandlesDie) {
    VirtualKit kit(manual(4, 1));
    auto writer = kit.open(kit.kitPath(), false);
    auto reader = kit.open(kit.kitPath(), true);
    auto other = kit.open(list(kit)[0], true);
    kit.unplug();
    const auto paths = list(kit);
    EXPECT_EQ(paths.size(), 3u);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), kit.kitPath()), 0);
    EXPECT_EQ(kit.open(kit.kitPath(), true), nullptr);
    std::uint8_t buf[65];
    EXPECT_EQ(reader->read(buf, sizeof buf, 0), hid::readDeviceGone);
    const auto frame = test::commandFrame(1, 0xA5);
    EXPECT_EQ(writer->write(frame.data(), frame.size()), -1);
    hid::Attributes ids;
    EXPECT_FALSE(writer->attributes(ids));
    EXPECT_EQ(other->read(buf, sizeof buf, 0), hid::readTimeout) << "other devices stay";

    kit.plug();
    EXPECT_EQ(list(kit).size(), 4u);
    EXPECT_EQ(reader->read(buf, sizeof buf, 0), hid::readDeviceGone) << "old handles stay dead";
    EXPECT_NE(kit.open(kit.kitPath(), true), nullptr);
}

// The listener is called only on a real change. The repeated unplug and plug add nothing, giving
// false and then true.
TEST(VirtualKitPlug, ListenerHearsEachChangeOnce) {
    VirtualKit kit(manual());
    std::vector<bool> heard;
    kit.setPlugListener([&](bool plugged) { heard.push_back(plugged); });
    kit.unplug();
    kit.unplug();
    kit.plug();
    kit.plug();
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

// Calling enumerate from inside the listener returns, and it already sees the list without the
// kit, three paths.
TEST(VirtualKitPlug, ListenerMayCallBackIntoTheKit) {
    VirtualKit kit(manual());
    std::size_t listed = 0;
    kit.setPlugListener([&](bool) {
        std::vector<std::string> paths;
        kit.enumerate(paths);
        listed = paths.size();
    });
    kit.unplug();
    EXPECT_EQ(listed, 3u);
}

// A fresh plug-in restores the start values, 4 in register 0x00 and 2 in 0x20, overwriting what
// was set before.
TEST(VirtualKitPlug, PluggingInAgainPowersTheChipUp) {
    VirtualKit kit(manual());
    kit.setChipRegister(0x00, 0x20);
    kit.setChipRegister(0x20, 7);
    kit.unplug();
    kit.plug();
    EXPECT_EQ(kit.chipRegister(0x00), 4);
    EXPECT_EQ(kit.chipRegister(0x20), 2);
}

// Starting with plugged false leaves the kit out of the list (4 requested, 3 listed), and its path
// does not open.
TEST(VirtualKitPlug, StartsUnpluggedWhenTold) {
    auto o = manual(4, 2);
    o.plugged = false;
    VirtualKit kit(o);
    EXPECT_FALSE(kit.plugged());
    EXPECT_EQ(list(kit).size(), 3u);
    EXPECT_EQ(kit.open(kit.kitPath(), true), nullptr);
}

// A read blocked with no timeout in another thread; the result arrives through the future.
std::future<int> blockedRead(const hid::DevicePtr& device) {
    // The task captures a copy of the handle and reads with timeout -1. The future becomes ready
    // only when something else ends the read.
    return std::async(std::launch::async, [device] {
        std::uint8_t buf[65];
        return device->read(buf, sizeof buf, -1);
    });
}

// The 20 ms wait first shows that the read really blocks. The unplug then ends it with device
// gone.
TEST(VirtualKitPlug, UnplugWakesABlockedRead) {
    VirtualKit kit(manual());
    auto reader = kit.open(kit.kitPath(), true);
    auto result = blockedRead(reader);
    EXPECT_EQ(result.wait_for(20ms), std::future_status::timeout) << "nothing to read yet";
    kit.unplug();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), hid::readDeviceGone);
}

// Closing a handle ends its blocked read with device gone. A second close changes nothing, later
// reads still report device gone, and no open devices remain.
TEST(VirtualKitPlug, CloseWakesABlockedReadAndIsIdempotent) {
    VirtualKit kit(manual());
    auto reader = kit.open(kit.kitPath(), true);
    auto result = blockedRead(reader);
    EXPECT_EQ(result.wait_for(20ms), std::future_status::timeout);
    reader->close();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), hid::readDeviceGone);
    reader->close();
    std::uint8_t buf[65];
    EXPECT_EQ(reader->read(buf, sizeof buf, 0), hid::readDeviceGone);
    EXPECT_EQ(kit.openDeviceCount(), 0);
}

// Closing a non-kit interface ends its blocked read the same way.
TEST(VirtualKitPlug, ClosingAnotherInterfaceWakesItsRead) {
    VirtualKit kit(manual(2, 1));
    auto other = kit.open(list(kit)[0], true);
    auto result = blockedRead(other);
    other->close();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), hid::readDeviceGone);
}

// Destroying the kit ends a read that is still blocked with device gone. The handle can still be
// called afterwards: attributes fail and close returns.
TEST(VirtualKitPlug, HandlesOutliveTheKit) {
    hid::DevicePtr reader;
    std::future<int> result;
    {
        VirtualKit kit(manual());
        reader = kit.open(kit.kitPath(), true);
        result = blockedRead(reader);
    }
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), hid::readDeviceGone);
    hid::Attributes ids;
    EXPECT_FALSE(reader->attributes(ids));
    reader->close();
}

}  // namespace
}  // namespace quor::virtualkit
