// The link where a real kit showed faults: device changes while the success box is open,
// numbered reports, several kits, and a hand-over that has to drop reports. Runs on virtual
// kits, without windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "kit/core/frames.h"
#include "kit/link/kit_link.h"
#include "tests/support/scripted_platform.h"
#include "virtualkit/virtual_kit.h"

namespace quor {
namespace {

using namespace std::chrono_literals;
using virtualkit::VirtualKit;

// A kit with two interfaces that sends nothing by itself and has room for many injected reports;
// the serial stays empty unless a test names one.
VirtualKit::Options manualKit(std::string serial = {}) {
    VirtualKit::Options o;
    o.interfaceCount = 2;
    o.streaming = false;
    o.queueCapacity = 100000;
    o.serialNumber = std::move(serial);
    return o;
}

// Runs the GUI thread's events until done holds; unlike waitUntil it lets queued device changes
// and hand-overs run, and on timeout it checks done once more.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// Waits without running the GUI thread's events (a stalled GUI).
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    // Nothing is pumped here, so queued hand-overs and device changes stay queued and only the
    // reader thread moves.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Device changes that follow the virtual kit's plugging, posted to the GUI thread.
class KitPlugEvents : public DeviceChangeSource {
public:
    explicit KitPlugEvents(VirtualKit& kit) : kit_(kit) {}
    // Clears the kit's listener so the kit cannot call into this object after it is gone.
    ~KitPlugEvents() override { kit_.setPlugListener({}); }
    std::uintptr_t start(std::function<void(int)> deliver) override {
        deliver_ = std::move(deliver);
        // Each plug or unplug of the kit becomes a pair of events, arrival or removal first and
        // then nodes-changed, the same pairs the udev and Windows mappings give.
        kit_.setPlugListener([this](bool plugged) {
            // The queued call runs only when the GUI thread processes events, so a device change
            // arrives during pumping, as it would from the system, and never inside the kit's own
            // plug call.
            QMetaObject::invokeMethod(&context_, [this, plugged] {
                deliver_(plugged ? deviceArrival : deviceRemoveComplete);
                deliver_(deviceNodesChanged);
            }, Qt::QueuedConnection);
        });
        // A non-null value that marks the source as started; no window exists behind it.
        return 1;
    }

private:
    VirtualKit& kit_;
    std::function<void(int)> deliver_;
    // Context for the queued calls, living exactly as long as this object.
    QObject context_;
};

class LinkFaults : public ::testing::Test {
protected:
    // Unlike the kit-link tests, the platform here carries the plug-following event source and a
    // kit chooser.
    void build(VirtualKit::Options options) {
        kit = std::make_unique<VirtualKit>(options);
        plugEvents = std::make_unique<KitPlugEvents>(*kit);
        platform = Platform{kit.get(), &boxes, &dialogs, &pause, plugEvents.get(), &chooser};
        link = std::make_unique<KitLink>(state, platform);
        link->setTitleSink([this](const QString& t) { title = t; });
        link->setReportHandler([this] {
            ++allHandled;
            if (state.reportBuffer[2] == 0xEE) handled.push_back(256u * state.reportBuffer[7] + state.reportBuffer[8]);
        });
        link->setDecodingEnabled(true);
    }
    // Torn down in reverse order of dependence: the link, then the event source, which detaches
    // from the kit, then the kit.
    void TearDown() override {
        link.reset();
        plugEvents.reset();
        kit.reset();
    }
    // Connected means the title, the reader and both handles all agree; a mix of states satisfies
    // neither this nor unconnected.
    bool connected() const {
        return title == connectedTitle() && link->readerRunning() && state.writeHandle != noHandle &&
               state.readHandle != noHandle;
    }
    bool unconnected() const {
        return title == unconnectedTitle() && !link->readerRunning() && state.writeHandle == noHandle &&
               state.readHandle == noHandle;
    }
    // Counts the frames the kit received whose command byte 4 is the readback.
    std::size_t readbacksSent() const {
        std::size_t n = 0;
        for (const auto& f : kit->frames()) n += f[4] == command::readback ? 1 : 0;
        return n;
    }
    std::size_t boxesWith(const char* text) const {
        std::size_t n = 0;
        for (const auto& b : boxes.shown) n += b.text == QString::fromLatin1(text) ? 1 : 0;
        return n;
    }

    SessionState state;
    std::unique_ptr<VirtualKit> kit;
    std::unique_ptr<KitPlugEvents> plugEvents;
    test::ScriptedBoxes boxes;
    test::ScriptedDialogs dialogs;
    test::RecordedPause pause;
    test::ScriptedKitChooser chooser;
    Platform platform;
    std::unique_ptr<KitLink> link;
    QString title;
    std::vector<unsigned> handled;
    int allHandled = 0;
};

// What the user does while the first success box is open, and what must be true once it closes.
struct WhileBoxCase {
    const char* name;
    bool replug;
    // Whether the link must end connected once the box is closed and the events have run.
    bool connectedAfter;
    // How many success boxes were shown in all, the first one included.
    std::size_t successBoxes;
    // Readback frames the kit received over the whole test.
    std::size_t readbacks;
};

class UnplugWhileBoxOpen : public LinkFaults, public ::testing::WithParamInterface<WhileBoxCase> {};

// The first success box unplugs the kit and pumps events while it is still open, so the reader's
// exit and the queued device changes all happen inside the box.
TEST_P(UnplugWhileBoxOpen, AfterTheBoxesTitleHandlesAndReaderAgreeWithTheKit) {
    const auto& c = GetParam();
    build(manualKit());
    bool first = true;
    boxes.whileOpen = [&](const test::ShownBox& box) {
        // Only the first success box acts; the box of a reconnection must not unplug the kit
        // again.
        if (!first || box.text != QString::fromLatin1(kittext::opened)) return;
        first = false;
        kit->unplug();
        // The reader sees the kit go and the change arrives, both while the box is open.
        ASSERT_TRUE(pumpUntil([&] { return !link->readerRunning(); }));
        if (c.replug) kit->plug();
        // Gives the replug's queued arrival and nodes-changed time to run while the box is still
        // open.
        pumpUntil([] { return false; }, 50ms);
    };
    link->connect();
    ASSERT_TRUE(pumpUntil([&] { return c.connectedAfter ? connected() : unconnected(); }));
    // Keeps running events for 100 ms so that a late change that would flip the state is caught
    // before the checks.
    pumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(c.connectedAfter, connected());
    EXPECT_EQ(!c.connectedAfter, unconnected());
    EXPECT_EQ(boxesWith(kittext::opened), c.successBoxes);
    EXPECT_EQ(readbacksSent(), c.readbacks);
    if (!c.connectedAfter) {
        EXPECT_EQ(kit->openDeviceCount(), 0);
    }
}

// Unplugging alone leaves the link unconnected with no readback; replugging leads to a second
// connection with its own success box and one readback.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnplugWhileBoxOpen,
    ::testing::Values(WhileBoxCase{"unplug", false, false, 1, 0},
                      WhileBoxCase{"unplug_and_replug", true, true, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A kit with report id 1 gets that id in byte 0 of every frame, and its input reports reach the
// report buffer with the id included.
TEST_F(LinkFaults, NumberedKitGetsItsReportIdAndItsReportsAreRead) {
    auto options = manualKit();
    options.reportId = 1;
    build(options);
    link->connect();
    ASSERT_FALSE(kit->frames().empty());
    for (const auto& f : kit->frames()) EXPECT_EQ(f[0], 1) << "every frame carries the kit's report id";
    std::vector<std::uint8_t> report(65, 0);
    report[0] = 1;
    report[1] = 0x3B;
    report[2] = 0xEE;
    report[8] = 7;
    kit->injectReport(report);
    ASSERT_TRUE(pumpUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(handled, std::vector<unsigned>{7});
    EXPECT_EQ(state.reportBuffer[0], 1);
}

// With a declared length of 129, the report buffer is sized to it and the last byte, index 128,
// arrives.
TEST_F(LinkFaults, LongDeclaredReportIsHandedOverWhole) {
    auto options = manualKit();
    options.inputReportLength = 129;
    build(options);
    link->connect();
    ASSERT_EQ(state.reportBuffer.size(), 129u);
    std::vector<std::uint8_t> report(129, 0);
    report[1] = 0x3B;
    report[2] = 0xEE;
    report[128] = 0x5C;
    kit->injectReport(report);
    ASSERT_TRUE(pumpUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(state.reportBuffer[128], 0x5C);
}

// Several kits behind one HID layer: the interfaces of two virtual kits, one after the other.
class TwoKits : public hid::HidBackend {
public:
    // Paths are prefixed with the kit's index and a bar, so 1|p is path p of the second kit; open
    // splits at the first bar to route the call.
    TwoKits(VirtualKit& a, VirtualKit& b) : kits_{&a, &b} {}
    bool enumerate(std::vector<std::string>& paths) override {
        paths.clear();
        for (std::size_t k = 0; k < 2; ++k) {
            std::vector<std::string> own;
            // If either kit cannot list, the whole listing fails.
            if (!kits_[k]->enumerate(own)) return false;
            for (const auto& p : own) paths.push_back(std::to_string(k) + "|" + p);
        }
        return true;
    }
    hid::DevicePtr open(const std::string& path, bool forReading) override {
        const auto bar = path.find('|');
        return kits_[std::stoul(path.substr(0, bar))]->open(path.substr(bar + 1), forReading);
    }

private:
    VirtualKit* kits_[2];
};

struct ChoiceCase {
    const char* name;
    bool secondPlugged;
    // Without a chooser, the platform gets none and the first kit is taken.
    bool withChooser;
    std::size_t answer;
    // How often the chooser was asked; it is asked only when two kits are plugged and a chooser
    // exists.
    std::size_t asked;
    // Frames each kit receives: the readback reaches the chosen kit only, so one side is 1 and the
    // other 0.
    int framesToA;
    int framesToB;
};

class SeveralKits : public LinkFaults, public ::testing::WithParamInterface<ChoiceCase> {};

// Two kits with serials SN-A and SN-B sit behind one backend; the chooser is asked with their
// serials in listing order, and the kit not chosen ends with no open devices.
TEST_P(SeveralKits, TheChosenKitIsOpenedAndTheOthersClosed) {
    const auto& c = GetParam();
    VirtualKit a(manualKit("SN-A"));
    auto optionsB = manualKit("SN-B");
    optionsB.plugged = c.secondPlugged;
    VirtualKit b(optionsB);
    TwoKits both(a, b);
    // There is no device-change source here; only the initial connect is tested.
    platform = Platform{&both, &boxes, &dialogs, &pause, nullptr, c.withChooser ? &chooser : nullptr};
    chooser.answer = c.answer;
    link = std::make_unique<KitLink>(state, platform);
    link->connect();
    ASSERT_EQ(chooser.asked.size(), c.asked);
    if (c.asked == 1) {
        EXPECT_EQ(chooser.asked[0], (std::vector<std::string>{"SN-A", "SN-B"}));
    }
    EXPECT_EQ(static_cast<int>(a.frameCount()), c.framesToA);  // the readback goes to the chosen kit only
    EXPECT_EQ(static_cast<int>(b.frameCount()), c.framesToB);
    EXPECT_EQ(a.openDeviceCount() + b.openDeviceCount(), 2) << "write and read handle of one kit";
    link.reset();
}

// An answer past the end of the list falls back to the first kit, as does having no chooser, and a
// single plugged kit is taken without asking.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeveralKits,
    ::testing::Values(ChoiceCase{"one_kit_is_not_asked", false, true, 1, 0, 1, 0},
                      ChoiceCase{"second_chosen", true, true, 1, 1, 0, 1},
                      ChoiceCase{"first_chosen", true, true, 0, 1, 1, 0},
                      ChoiceCase{"answer_out_of_range_takes_first", true, true, 7, 1, 1, 0},
                      ChoiceCase{"no_chooser_takes_first", true, false, 0, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A serial number that must match (the command line's --serial): a kit with another one is
// left closed even when it is the only kit, the user is told which serial number is missing, and
// the kit asked for is opened once it is plugged in.
TEST_F(LinkFaults, ARequiredSerialLeavesOtherKitsClosedUntilItsKitArrives) {
    VirtualKit other(manualKit("SN-OTHER"));
    auto wantedOptions = manualKit("SN-WANTED");
    wantedOptions.plugged = false;
    VirtualKit wanted(wantedOptions);
    TwoKits both(other, wanted);
    test::ManualDeviceChanges changes;
    // The chooser's required serial makes the link pass over any kit with another serial.
    chooser.required = "SN-WANTED";
    platform = Platform{&both, &boxes, &dialogs, &pause, &changes, &chooser};
    link = std::make_unique<KitLink>(state, platform);
    link->setTitleSink([this](const QString& t) { title = t; });
    link->connect();

    EXPECT_TRUE(unconnected());
    EXPECT_EQ(other.openDeviceCount(), 0);
    EXPECT_EQ(other.frameCount(), 0u);
    // The only kit present is never offered to the chooser.
    EXPECT_TRUE(chooser.asked.empty());
    // Two boxes appear: first the usual not-found warning, then one naming the missing serial and
    // the serials seen.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, QString::fromLatin1(kittext::noKitRead));
    EXPECT_EQ(boxes.shown[1].text,
              requiredKitMissing("SN-WANTED", std::vector<std::string>{"SN-OTHER"}));
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("SN-WANTED")));
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("SN-OTHER")));

    boxes.shown.clear();
    wanted.plug();
    // ManualDeviceChanges delivers at once, so the arrival pair makes the connection before the
    // checks.
    changes.deliver(deviceArrival);
    changes.deliver(deviceNodesChanged);
    EXPECT_TRUE(connected());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QString::fromLatin1(kittext::opened));
    EXPECT_EQ(wanted.openDeviceCount(), 2);
    EXPECT_EQ(other.openDeviceCount(), 0);
    EXPECT_EQ(wanted.frameCount(), 1u);  // the readback
    EXPECT_EQ(other.frameCount(), 0u);
    // The link is reset here because the kits and backend are locals that end with this test,
    // before TearDown runs.
    link.reset();
}

// Same as the kit-link tests' sequence reports: marker 0x3B, tag 0xEE, and n big-endian in bytes 7
// and 8.
std::vector<std::uint8_t> sequenced(unsigned n) {
    std::vector<std::uint8_t> r(65, 0);
    r[1] = 0x3B;
    r[2] = 0xEE;
    r[7] = static_cast<std::uint8_t>(n >> 8);
    r[8] = static_cast<std::uint8_t>(n);
    return r;
}

// With the GUI thread stalled and 8 places in the queue, the reader keeps the oldest 8 of 50 and
// drops 42, then drops each of the 3 that follow, 45 in all.
TEST_F(LinkFaults, StalledGuiDropsTheNewestReportsCountsThemAndKeepsTheOrder) {
    build(manualKit());
    std::vector<std::uint64_t> told;
    link->setDroppedReportsSink([&](std::uint64_t n) { told.push_back(n); });
    link->setReportQueueCapacity(8);
    link->connect();  // the new connection gets the small queue
    // Waits for the readback's answer to be handled so that the queue starts empty.
    ASSERT_TRUE(pumpUntil([&] { return allHandled == 1; }));  // the readback
    for (unsigned n = 0; n < 50; ++n) kit->injectReport(sequenced(n));
    // The GUI thread does not run: the reader fills the queue and then drops, never waits.
    ASSERT_TRUE(waitUntil([&] { return link->droppedReports() == 42; }));
    EXPECT_EQ(link->pendingReports(), 8u);
    // With the queue still full, each of these three is dropped too: 42 + 3 = 45.
    for (unsigned n = 50; n < 53; ++n) kit->injectReport(sequenced(n));
    ASSERT_TRUE(waitUntil([&] { return link->droppedReports() == 45; }));
    ASSERT_TRUE(pumpUntil([&] { return handled.size() == 8; }));
    // The oldest reports survive in order; the dropped ones were the newest.
    EXPECT_EQ(handled, (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The sink was called once here, with the total 45 rather than once for each drop.
    EXPECT_EQ(told, std::vector<std::uint64_t>{45});
    // Once the queue has drained, a new report gets through again.
    kit->injectReport(sequenced(60));
    ASSERT_TRUE(pumpUntil([&] { return handled.size() == 9; }));
    EXPECT_EQ(handled.back(), 60u);
    // The count runs on over a new connection.
    link->connect();
    // Reconnecting does not reset the drop count.
    EXPECT_EQ(link->droppedReports(), 45u);
}

// While decoding is off the reader does not drop; with a full queue it waits until decoding is
// enabled.
TEST_F(LinkFaults, BeforeDecodingStartsNothingIsDroppedTheReaderWaits) {
    build(manualKit());
    link->setDecodingEnabled(false);
    link->setReportQueueCapacity(4);
    link->connect();
    for (unsigned n = 0; n < 5; ++n) kit->injectReport(sequenced(n));
    // The readback and three of ours fill the queue; the reader holds the fourth and waits.
    ASSERT_TRUE(waitUntil([&] { return link->pendingReports() == 4; }));
    // Gives the reader time in which it would have dropped reports, had it been going to.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(link->droppedReports(), 0u);
    EXPECT_EQ(link->pendingReports(), 4u);
    link->setDecodingEnabled(true);
    ASSERT_TRUE(pumpUntil([&] { return handled.size() == 5; }));
    // All five arrive in order; the readback's answer took a queue place but carries no 0xEE, so
    // it is not in handled.
    EXPECT_EQ(handled, (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_EQ(link->droppedReports(), 0u);
}

}  // namespace
}  // namespace quor
