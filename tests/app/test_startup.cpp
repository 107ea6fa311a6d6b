// Start-up of the whole application on the virtual kit: the order of the steps, the state they
// leave, the first connection and the reader's first reports.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "registers/tform2.h"
#include "tests/support/app_fixture.h"

namespace quor {
namespace {

using test::AppFixture;
using test::AppFixtureOptions;

// Without a kit, one warning box comes before the window is shown, and the title ends in
// "unconnected".
TEST(Startup, WithoutKitWarnsThenOpensUnconnected) {
    AppFixtureOptions options;
    options.kitPlugged = false;
    AppFixture fx(options);
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].icon, BoxIcon::warning);
    EXPECT_EQ(fx.boxes.shown[0].text, QStringLiteral("NO QUOR-KIT on your PC!!!! (read)\n\nReset hardware and try again"));
    EXPECT_EQ(fx.form1().windowTitle(), QStringLiteral("Quor Touch Tool V2.0                       QuorKit unconnected"));
    EXPECT_FALSE(fx.form1().isVisible());  // the box came before the window was shown
    const char* names[16] = {"K00", "K01", "K02", "K03", "K04", "K05", "K06", "K07",
                             "K10", "K11", "K12", "K13", "K14", "K15", "K16", "K17"};
    for (int k = 0; k < 16; ++k) {
        // Edits 18..33 show each key's threshold, and Edits 2..17 show the names K00..K07 and
        // K10..K17, two groups of eight.
        EXPECT_EQ(fx.form1().Edit(18 + k)->text(), QStringLiteral("04H")) << k;
        EXPECT_EQ(fx.form1().Edit(2 + k)->text(), QString::fromLatin1(names[k])) << k;
    }
    // With no kit attached, no frame is sent during start-up.
    EXPECT_TRUE(fx.frames().empty());
}

TEST(Startup, LeavesTheDocumentedState) {
    AppFixtureOptions options;
    options.kitPlugged = false;
    AppFixture fx(options);
    const SessionState& s = fx.state();
    EXPECT_EQ(s.chipCode, 1);
    EXPECT_EQ(s.keyCount, 8);
    EXPECT_EQ(s.keyDisableHigh, 0xFF);
    // Each session field is checked against its slot in the register image: 20 for the high
    // disable byte, 19 for the low one, 17 for mcon.
    EXPECT_EQ(s.registerImage[20], 0xFF);
    EXPECT_EQ(s.keyDisableLow, 0x00);
    EXPECT_EQ(s.registerImage[19], 0x00);
    EXPECT_EQ(s.mconReg, 0x11);
    EXPECT_EQ(s.registerImage[17], 0x11);
    EXPECT_EQ(s.registerImage[16], 2);
    EXPECT_EQ(s.busAddress, 0xAC);
    EXPECT_EQ(s.supplyCode, 5);
    EXPECT_EQ(s.sensitivity, 2);
    // Slots 18..29 in order. Slots 19 and 20 repeat the disable bytes checked above.
    const std::uint8_t configSlots[] = {0x20, 0x00, 0xFF, 0x00, 0x08, 0x02, 0x02, 0x10, 0x10, 0x04, 0x00, 0x00};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s.registerImage[18 + i], configSlots[i]) << "slot " << 18 + i;
    // All sixteen thresholds are 4, which matches the "04H" the edits show.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(s.keyThreshold(k), 4);
    EXPECT_EQ(s.gpioPinCount, 0);
    EXPECT_EQ(s.deviceNotifyHandle, 1u);
    // The first eight key boxes are ticked, matching keyCount 8. The other eight are unticked and
    // disabled.
    for (int n = 12; n <= 19; ++n) EXPECT_TRUE(fx.form1().CheckBox(n)->isChecked()) << n;
    for (int n = 20; n <= 27; ++n) {
        EXPECT_FALSE(fx.form1().CheckBox(n)->isChecked()) << n;
        EXPECT_FALSE(fx.form1().CheckBox(n)->isEnabled()) << n;
    }
    for (int n : {5, 6, 9, 16, 25, 29, 44}) EXPECT_EQ(fx.form1().Label(n)->text(), QStringLiteral("000")) << n;
    // Sixteen edits, 34..49, all start as "  TP".
    for (int n = 34; n <= 49; ++n) EXPECT_EQ(fx.form1().Edit(n)->text(), QStringLiteral("  TP")) << n;
}

TEST(Startup, SixteenTouchEnablePausesBeforeTheWindowShows) {
    AppFixtureOptions options;
    options.kitPlugged = false;
    AppFixture fx(options);
    int hundreds = 0;
    // Only pauses of exactly 100 ms are counted; pauses of any other length recorded during
    // start-up are ignored.
    for (int ms : fx.pause.pauses) hundreds += ms == 100;
    EXPECT_EQ(hundreds, 16);
}

TEST(Startup, WithKitConnectsAsksForReadbackAndAppliesIt) {
    AppFixtureOptions options;
    options.kitIndex = 2;
    AppFixture fx(options);
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].text, QStringLiteral("Open QUOR-KIT Device successful!!"));
    EXPECT_TRUE(fx.form1().windowTitle().endsWith(QStringLiteral("QuorKit connected")));
    const auto frames = fx.frames();
    // Start-up frames sent before the connection are dropped, so the connection's own frame is the
    // only one left.
    ASSERT_EQ(frames.size(), 1u);  // start-up frames before the connection were dropped
    EXPECT_EQ(frames[0][4], 0xA5);
    // The readback the connection asked for reaches the windows through the reader, once all
    // three windows exist (the register window's row 1 starts as "01H"); the fixture settled.
    EXPECT_EQ(fx.form2().Edit(1)->text(), QStringLiteral("11H"));
}

TEST(Startup, StreamedValuesReachTheWindows) {
    AppFixture fx;
    fx.kit.setKeyValue(0, 150);
    // The kit runs five steps with key 0 at 150. settle must report success before the value is
    // read from the session.
    fx.kit.step(5);
    ASSERT_TRUE(fx.settle());
    EXPECT_EQ(fx.state().keyValue[0], 150u);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

TEST(Hotplug, UnplugShowsUnconnectedAndReplugReconnects) {
    test::AppFixtureOptions options;
    options.plugEventsFromKit = true;
    test::AppFixture fx(options);
    auto titleEnds = [&](const char* state) { return fx.form1().windowTitle().endsWith(QLatin1String(state)); };
    ASSERT_TRUE(titleEnds("QuorKit connected"));
    // Three rounds of unplug and replug. Each round expects the same open-device count, so
    // repeated replugs must not add open devices.
    for (int round = 0; round < 3; ++round) {
        // Cleared so that each round counts only its own boxes.
        fx.boxes.shown.clear();
        fx.kit.unplug();
        // The reader finds the kit gone: not connected, without a box (removal followed by
        // nodes-changed makes no new attempt).
        ASSERT_TRUE(fx.settleUntil([&] { return titleEnds("QuorKit unconnected"); }));
        EXPECT_EQ(fx.state().writeHandle, noHandle);
        EXPECT_TRUE(fx.boxes.shown.empty());
        fx.kit.plug();
        ASSERT_TRUE(fx.settleUntil([&] { return titleEnds("QuorKit connected"); }));
        // A replug shows exactly one box, the opened message.
        ASSERT_EQ(fx.boxes.shown.size(), 1u);
        EXPECT_EQ(fx.boxes.shown[0].text, QString::fromLatin1(kittext::opened));
        EXPECT_TRUE(fx.link().readerRunning());
        EXPECT_EQ(fx.kit.openDeviceCount(), 2);
    }
}

}  // namespace
}  // namespace quor
