// The tuning guide end to end on a virtual board whose finger presses every key once by itself:
// the pass is what a person at a real panel would do, with one pad left open and one pair of
// pads coupled. The kit is in manual mode and each report reaches the reader 10 ms after the one
// before, the kit's own scan period, so the board's script and the guide's countdown agree.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/file_commands.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_dir.h"
#include "tuning/core/touch_margins.h"
#include "tuning/core/touch_pass.h"
#include "tuning/guide_key_tiles.h"
#include "tuning/tuning_guide_window.h"
#include "ui/signalling_line_edit.h"
#include "virtualkit/board_file.h"

namespace quor::test {
namespace {

// Eight keys with distinct signals; K01 leaks a quarter of its rise into K02 and no other pad
// leaks (an empty coupling drops the default panel's leak into neighbours); K05 has no pad.
// Three untouched seconds, then each key for a second with half a second between.
constexpr const char* boardJson = R"({
  "keys": {
    "K00": {"idle": 5, "noise_pp": 4, "signal": 90, "coupling": {}},
    "K01": {"idle": 6, "noise_pp": 4, "signal": 140, "coupling": {"K02": 0.25}},
    "K02": {"idle": 4, "noise_pp": 2, "signal": 100, "coupling": {}},
    "K03": {"idle": 6, "noise_pp": 4, "signal": 130, "coupling": {}},
    "K04": {"idle": 7, "noise_pp": 6, "signal": 115, "coupling": {}},
    "K05": {"idle": 5, "noise_pp": 4, "signal": 120, "fault": "open", "coupling": {}},
    "K06": {"idle": 5, "noise_pp": 4, "signal": 150, "coupling": {}},
    "K07": {"idle": 6, "noise_pp": 4, "signal": 125, "coupling": {}}
  },
  "press_each": {"idle": 3.0, "press": 1.0, "gap": 0.5}
})";
constexpr int openPad = 5;
constexpr int coupledFrom = 1;
constexpr int coupledInto = 2;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::chrono::steady_clock::time_point steadyAt(double seconds) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds)));
}

AppFixtureOptions boardOptions() {
    const virtualkit::BoardResult parsed = virtualkit::parseBoard(boardJson);
    EXPECT_EQ(parsed.error, "");
    AppFixtureOptions options;
    options.board = parsed.board;
    return options;
}

void typeAndEnter(SignallingLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

class GuideOnBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto ticks = std::make_shared<std::atomic<int>>(0);
        fx.link().setArrivalClock([ticks] { return steadyAt(5000.0 + 0.01 * ++*ticks); });
        fx.link().connect();  // a reader takes the clock when it starts
        ASSERT_TRUE(fx.settle());
        fx.boxes.shown.clear();
    }

    template <typename T>
    T* named(const char* name) {
        auto* w = fx.form1().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* button(const char* name) { return named<QPushButton>(name); }
    TuningGuideWindow& guide() { return fx.app->tuningGuide(); }
    void reports(int n) {
        while (n > 0) {
            const int now = std::min(n, 100);  // within the kit's report queue
            fx.kit.step(now);
            ASSERT_TRUE(fx.settle());
            n -= now;
        }
    }

    AppFixture fx{boardOptions()};
    TempDir dir;
};

TEST_F(GuideOnBoardTest, AScriptedPassOfEveryKeyGivesTheTableThatTuneGivesForItsRecording) {
    button("GuideButton")->click();
    ASSERT_EQ(guide().chosenKeys(), 0x00FF);  // the open pad is chosen too, as a user would
    named<QDoubleSpinBox>("GuideIdleSeconds")->setValue(2);
    button("GuideStartButton")->click();
    ASSERT_TRUE(guide().pass().running());
    reports(210);
    ASSERT_EQ(guide().pass().phase(), GuidePass::Phase::presses);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(guide().tiles().state(k), GuideKeyTiles::State::waiting);

    // The board's eight presses end at 15 s; half a second more lets the last one fall.
    reports(1340);
    for (int k = 0; k < 8; ++k) {
        const auto expected =
            k == openPad ? GuideKeyTiles::State::waiting : GuideKeyTiles::State::caught;
        EXPECT_EQ(guide().tiles().state(k), expected) << k;
    }
    button("GuideFinishButton")->click();
    ASSERT_TRUE(guide().results().has_value());
    const TouchPassResult& result = *guide().results();
    ASSERT_EQ(result.error, "");

    // The open pad was never seen pressed: no signal, so neither a pass nor a fail.
    auto* table = named<QTableWidget>("GuideResultsTable");
    ASSERT_EQ(table->rowCount(), 8);
    for (int k = 0; k < 8; ++k) {
        const KeyTuning& key = result.keys[static_cast<std::size_t>(k)];
        SCOPED_TRACE(k);
        if (k == openPad) {
            EXPECT_EQ(verdictText(key), "not pressed");
            EXPECT_EQ(table->item(k, 5)->text(), QStringLiteral("未按下"));
            EXPECT_FALSE(key.suggestedThreshold.has_value());
            continue;
        }
        EXPECT_EQ(verdictText(key), "pass");
        EXPECT_EQ(key.presses, 1);
        ASSERT_TRUE(key.suggestedThreshold.has_value());
        EXPECT_EQ(table->item(k, 11)->text(), QString::number(*key.suggestedThreshold));
    }
    const KeyTuning& coupled = result.keys[coupledInto];
    EXPECT_EQ(coupled.coupledKey, coupledFrom);
    EXPECT_NEAR(coupled.couplingMax, 0.25, 0.03);
    EXPECT_EQ(table->item(coupledInto, 10)->text(), QStringLiteral("K01"));
    // The kit's start threshold is below the leak, so K02's bit fires while K01 is pressed;
    // its suggestion must sit above that leak.
    EXPECT_GT(coupled.falseTouches, 0u);
    ASSERT_TRUE(coupled.suggestedThreshold.has_value());
    const double leak =
        coupled.baseline + coupled.couplingMax * result.keys[coupledFrom].signal.value_or(0);
    EXPECT_GT(*coupled.suggestedThreshold * displayUnitsPerThresholdStep, leak + 2);
    for (int k = 0; k < 8; ++k) {
        if (k == coupledInto) continue;
        EXPECT_LT(result.keys[static_cast<std::size_t>(k)].couplingMax, 0.03) << k;
    }

    // Apply sends what typing the suggestions into their boxes with Enter sends.
    std::vector<std::pair<int, int>> suggested;
    for (int k = 0; k < 8; ++k)
        if (const auto& s = result.keys[static_cast<std::size_t>(k)].suggestedThreshold)
            suggested.emplace_back(k, *s);
    ASSERT_EQ(suggested.size(), 7u);
    fx.clearFrames();
    for (auto [k, value] : suggested) typeAndEnter(fx.form1().Edit(18 + k), QString::number(value));
    const auto typed = fx.frames();
    ASSERT_EQ(typed.size(), suggested.size());
    for (auto [k, value] : suggested) typeAndEnter(fx.form1().Edit(18 + k), QStringLiteral("4"));
    fx.clearFrames();
    button("GuideApplyButton")->click();
    EXPECT_EQ(fx.frames(), typed);

    // The saved CSV is byte for byte what the command line makes of the saved recording.
    fx.dialogs.answers.push_back(
        {true, QString::fromStdString((dir.path() / "panel.pdf").string())});
    button("GuideSaveButton")->click();
    EXPECT_TRUE(fx.boxes.shown.empty());
    const std::string csv = fileText(dir.path() / "panel.csv");
    EXPECT_EQ(csv, touchPassCsv(result));
    QByteArray out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    SubcommandStreams io{outStream, errStream};
    const int code = runTuneSubcommand(
        {QString::fromStdString((dir.path() / "panel-recording.csv").string())}, io);
    outStream.flush();
    errStream.flush();
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_EQ(err, QString());
    EXPECT_EQ(out.toStdString(), csv);
}

}  // namespace
}  // namespace quor::test
