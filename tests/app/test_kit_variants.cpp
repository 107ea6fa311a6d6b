// The whole program on kits that differ from the plain one: a longer declared input report,
// numbered reports, several kits to choose from, and a hand-over that had to drop reports.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <thread>

#include "app/remembered_kit_choice.h"
#include "kit/core/text_forms.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "tests/support/app_fixture.h"

namespace quor {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::AppFixtureOptions;

// A new connection (arrival, then nodes changed) asks for a readback of the chip as it is now.
void reconnect(AppFixture& fx) {
    // Arrival, then nodes changed, in this order, is the sequence the helper's comment says asks
    // for a readback.
    fx.deviceChanges.deliver(deviceArrival);
    fx.deviceChanges.deliver(deviceNodesChanged);
}

// The waveform line holds inputReportLength bytes, two hex digits each, starting with the report
// ID byte, so 65 gives a 130-character line; reportId 0 is the plain, unnumbered kit.
struct KitVariant {
    const char* name;
    std::uint16_t inputReportLength;
    std::uint8_t reportId;
};

class KitVariants : public ::testing::TestWithParam<KitVariant> {};

TEST_P(KitVariants, ReadbackReachesTheWindowsAndWaveformLinesAreWhole) {
    const auto& v = GetParam();
    AppFixtureOptions options;
    options.inputReportLength = v.inputReportLength;
    options.reportId = v.reportId;
    AppFixture fx(options);
    ASSERT_TRUE(fx.settle());
    // These registers are set on the simulated chip before the reconnect, so only the readback can
    // carry them into the windows: 0x1C shows as "1CH" in Edit(19), 0x2B as "2BH" in Edit(18) and
    // as key threshold 0.
    fx.kit.setChipRegister(0x00, 0x2B);
    fx.kit.setChipRegister(0x01, 0x1C);
    reconnect(fx);
    ASSERT_TRUE(fx.settleUntil([&] { return fx.form1().Edit(19)->text() == "1CH"; }));
    EXPECT_EQ(fx.form1().Edit(18)->text(), "2BH");
    EXPECT_EQ(fx.state().keyThreshold(0), 0x2B);
    // Every frame the program sent carries the variant's report ID as its first byte, 0 on
    // unnumbered kits.
    for (const auto& frame : fx.frames()) EXPECT_EQ(frame[0], v.reportId);

    fx.form1().findChild<QPushButton*>(QStringLiteral("Button3"))->click();  // waveform mode
    // One kit step must give exactly one waveform line, whose length then shows whether the whole
    // longer report was kept.
    fx.kit.step(1);
    ASSERT_TRUE(fx.settleUntil([&] { return fx.form1().waveformLog().lineCount() == 1; }));
    const std::string line = fx.form1().waveformLog().line(0);
    EXPECT_EQ(line.size(), 2u * v.inputReportLength);
    // Only the first two characters of hexByteText are kept, the report ID's two hex digits,
    // followed by the report's "3B".
    EXPECT_EQ(line.substr(0, 4), hexByteText(v.reportId).substr(0, 2) + "3B");
}

// Four kits: 64- and 128-byte input reports, each unnumbered and with report ID 1, and each case's
// name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Kits, KitVariants,
                         ::testing::Values(KitVariant{"plain_64", 65, 0}, KitVariant{"numbered_id_1", 65, 1},
                                           KitVariant{"input_128", 129, 0}, KitVariant{"numbered_input_128", 129, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DroppedReports, StatusLineTellsHowManyWereDropped) {
    AppFixture fx;
    auto* label = fx.form1().findChild<QLabel*>(QStringLiteral("droppedReportsLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    // With room for four waiting reports and no events processed while twenty are injected, four
    // wait and 20 − 4 = 16 are dropped.
    fx.link().setReportQueueCapacity(4);
    reconnect(fx);
    ASSERT_TRUE(fx.settle());
    // The GUI thread stalls while twenty reports arrive: four wait, sixteen are dropped.
    for (int n = 0; n < 20; ++n) fx.kit.injectReport(AppFixture::makeReport(0xAA, {{7, 0x10}}));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The count is polled for up to five seconds, as it need not have reached 16 by the time the
    // injection loop returns.
    while (fx.link().droppedReports() < 16 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(fx.link().droppedReports(), 16u);
    // A label counts as visible only when its window is shown too, so the window is shown before
    // waiting on the label.
    fx.form1().show();
    ASSERT_TRUE(fx.settleUntil([&] { return label->isVisible(); }));
    EXPECT_TRUE(label->text().contains(QStringLiteral("16"))) << label->text().toStdString();
}

// Each test gets its own ini file in a fresh temporary folder, so a choice passes between
// RememberedKitChoice objects only through that file.
class RememberedChoice : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("choice.ini")), QSettings::IniFormat};
    test::ScriptedKitChooser ask;
    const std::vector<std::string> serials{"SN-A", "SN-B", "SN-C"};
};

TEST_F(RememberedChoice, AskedOnceThenTheSameKitWithoutAsking) {
    // Answer 2 picks the third serial, SN-C.
    ask.answer = 2;
    RememberedKitChoice choice(ask, settings);
    EXPECT_EQ(choice.choose(serials), 2u);
    EXPECT_EQ(ask.asked.size(), 1u);
    RememberedKitChoice nextRun(ask, settings);
    // The new object reads SN-C back from the settings and finds it at index 0 of a reordered
    // list, without asking again.
    EXPECT_EQ(nextRun.choose({"SN-C", "SN-A"}), 0u);
    EXPECT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(nextRun.rememberedSerial(), "SN-C");
}

TEST_F(RememberedChoice, CommandLineSerialWinsAndIsRemembered) {
    settings.setValue(QLatin1String(RememberedKitChoice::settingsKey), QStringLiteral("SN-A"));
    RememberedKitChoice choice(ask, settings, "SN-B");
    EXPECT_EQ(choice.requiredSerial(), "SN-B");
    // The command-line serial is required only by the object given it: a second object on the same
    // settings requires none.
    EXPECT_EQ(RememberedKitChoice(ask, settings).requiredSerial(), "");
    // SN-B is found at index 1 without asking, and it then replaces SN-A as the remembered serial.
    EXPECT_EQ(choice.choose(serials), 1u);
    EXPECT_TRUE(ask.asked.empty());
    EXPECT_EQ(choice.rememberedSerial(), "SN-B");
}

TEST_F(RememberedChoice, AnAbsentRememberedKitFallsBackToAskingAndABadAnswerTakesTheFirst) {
    settings.setValue(QLatin1String(RememberedKitChoice::settingsKey), QStringLiteral("SN-GONE"));
    // The remembered SN-GONE is not in the list, so the chooser is asked, and 9 lies beyond the
    // three serials, so index 0, SN-A, is taken and remembered.
    ask.answer = 9;
    RememberedKitChoice choice(ask, settings);
    EXPECT_EQ(choice.choose(serials), 0u);
    EXPECT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(choice.rememberedSerial(), "SN-A");
}

// The whole program on one kit, with the choice made as a run makes it: the command line's
// serial number (if any) and the kit remembered from an earlier run.
struct SerialCase {
    const char* name;
    const char* commandLineSerial;  // "" : no --serial
    const char* remembered;
    bool connected;
};

// Gives gtest the case's name to print instead of the struct's raw bytes.
void PrintTo(const SerialCase& c, std::ostream* os) {
    *os << c.name;
}

class SerialOption : public ::testing::TestWithParam<SerialCase> {
protected:
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("choice.ini")), QSettings::IniFormat};
    test::ScriptedKitChooser ask;
};

TEST_P(SerialOption, OpensOnlyTheKitTheCommandLineNames) {
    const SerialCase& c = GetParam();
    settings.setValue(QLatin1String(RememberedKitChoice::settingsKey),
                      QString::fromLatin1(c.remembered));
    RememberedKitChoice choice(ask, settings, c.commandLineSerial);
    AppFixtureOptions options;
    // The simulated kit is the only one present, with serial SN-PRESENT.
    options.serialNumber = "SN-PRESENT";
    options.kitChooser = &choice;
    AppFixture fx(options);

    // In no case is the chooser asked, because only one kit is present.
    EXPECT_TRUE(ask.asked.empty());
    ASSERT_FALSE(fx.boxes.shown.empty());
    if (c.connected) {
        EXPECT_EQ(fx.boxes.shown[0].text, QString::fromLatin1(kittext::opened));
        EXPECT_EQ(fx.boxes.shown.size(), 1u);
        EXPECT_EQ(fx.form1().windowTitle(), connectedTitle());
        EXPECT_EQ(fx.kit.openDeviceCount(), 2);
        return;
    }
    // The usual no-kit box and title, then a note naming the serial number asked for and the
    // kit left closed.
    ASSERT_EQ(fx.boxes.shown.size(), 2u);
    EXPECT_EQ(fx.boxes.shown[0].text, QString::fromLatin1(kittext::noKitRead));
    EXPECT_EQ(fx.boxes.shown[1].icon, BoxIcon::warning);
    const QString note = fx.boxes.shown[1].text;
    EXPECT_TRUE(note.contains(QString::fromLatin1(c.commandLineSerial))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("SN-PRESENT"))) << note.toStdString();
    EXPECT_EQ(fx.form1().windowTitle(), unconnectedTitle());
    EXPECT_EQ(fx.kit.openDeviceCount(), 0);
    EXPECT_TRUE(fx.frames().empty());
    // When the named kit is absent and nothing is opened, the remembered serial stays as it was,
    // empty or SN-PRESENT.
    EXPECT_EQ(choice.rememberedSerial(), c.remembered);
}

// A named kit that is present connects; a named kit that is absent leaves the present one closed
// even when it is the remembered one; with no option, an absent remembered kit gives way to the
// only kit.
INSTANTIATE_TEST_SUITE_P(
    Runs, SerialOption,
    ::testing::Values(
        SerialCase{"named_kit_present", "SN-PRESENT", "", true},
        SerialCase{"named_kit_absent_other_kit_alone", "SN-WANTED", "", false},
        SerialCase{"named_kit_absent_other_kit_remembered", "SN-WANTED", "SN-PRESENT", false},
        SerialCase{"no_option_remembered_kit_absent_takes_the_only_kit", "", "SN-GONE", true},
        SerialCase{"no_option_nothing_remembered", "", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quor
