// The tuning guide window on the whole application, driven through its widgets' names with the
// virtual kit in manual mode: the finger is off, keys are pressed by pinning their values, and
// each report reaches the reader 10 ms after the one before (a counting arrival clock), so the
// idle countdown and the pass's times do not depend on how fast the test runs.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/application.h"
#include "app/language.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "tests/support/app_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_helpers.h"
#include "tuning/core/key_value_recording.h"
#include "tuning/core/touch_pass.h"
#include "tuning/guide_key_tiles.h"
#include "tuning/guide_results.h"
#include "tuning/tuning_guide_window.h"
#include "ui/signalling_line_edit.h"

namespace quor::test {
namespace {

using Tile = GuideKeyTiles::State;

// True when any code point lies in U+3000..U+9FFF or U+FF00..U+FFEF. The text is read as UCS-4, so
// a surrogate pair counts as one code point and falls outside both ranges. An empty text gives
// false.
bool hasCjk(const QString& text) {
    for (char32_t c : text.toUcs4())
        if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
    return false;
}

// A pass on the application: tests choose keys, run the idle span, press keys and end it.
class GuideTest : public ::testing::Test {
  protected:
    // The arrival clock is set before connect because a reader takes the clock when it starts. The
    // finger is then switched off so a key moves only when pinned, and boxes from connecting are
    // dropped so tests count from zero. The idle span is set to one second, which startAndIdle's
    // 105 reports rely on.
    void SetUp() override {
        // Held by a shared pointer so every copy of the clock lambda the link keeps shares one
        // counter that lives as long as they do.
        auto ticks = std::make_shared<std::atomic<int>>(0);
        // The counter is bumped before it is read, so the first report arrives at 5000.01 s, the
        // second at 5000.02 s, and so on.
        fx.link().setArrivalClock([ticks] { return steadyAt(5000.0 + 0.01 * ++*ticks); });
        fx.link().connect();  // a reader takes the clock when it starts
        ASSERT_TRUE(fx.settle());
        fx.kit.setFingerEnabled(false);
        fx.boxes.shown.clear();
        fx.clearFrames();
        idleSeconds()->setValue(1);
    }

    TuningGuideWindow& guide() { return fx.app->tuningGuide(); }
    template <typename T>
    T* named(const char* name) {
        auto* w = fx.form1().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* button(const char* name) { return named<QPushButton>(name); }
    QDoubleSpinBox* idleSeconds() { return named<QDoubleSpinBox>("GuideIdleSeconds"); }
    // Tiles and check boxes are named by key number, so key 3 gives "GuideKeyTile3".
    QLabel* tile(int k) { return named<QLabel>(("GuideKeyTile" + std::to_string(k)).c_str()); }
    QString status() { return named<QLabel>("GuideStatusLabel")->text(); }
    QString instruction() { return named<QLabel>("GuideInstructionLabel")->text(); }
    // Page 0 is the set-up, 1 the running pass and 2 the results, as the tests below show after
    // Start and Finish.
    int page() { return named<QStackedWidget>("GuidePages")->currentIndex(); }

    // Walks all sixteen key boxes, checking those in keys and clearing every other one. An empty
    // list clears them all.
    void choose(std::initializer_list<int> keys) {
        for (int k = 0; k < 16; ++k) {
            auto* check = named<QCheckBox>(("GuideKeyCheck" + std::to_string(k)).c_str());
            check->setChecked(std::find(keys.begin(), keys.end(), k) != keys.end());
        }
    }
    // Steps the kit in chunks of at most 100 and settles after each, so 150 reports go as 100 then
    // 50; zero or fewer does nothing. An ASSERT here only leaves this helper, not the calling
    // test.
    void reports(int n) {
        while (n > 0) {
            const int now = std::min(n, 100);  // within the kit's report queue
            fx.kit.step(now);
            ASSERT_TRUE(fx.settle());
            n -= now;
        }
    }
    // Starts with the chosen keys and waits out a one-second idle span.
    void startAndIdle() {
        button("GuideStartButton")->click();
        ASSERT_TRUE(guide().pass().running());
        // 105 reports at 10 ms are 1.05 s of report time, just past the one-second span set in
        // SetUp, so the pass must be in its press phase.
        reports(105);
        ASSERT_EQ(guide().pass().phase(), GuidePass::Phase::presses);
    }
    // Keys held at a pressed value for about a second, then released for half a second.
    void press(const std::vector<int>& keys, int value = 130) {
        // 100 reports at 10 ms hold the pinned value for one second.
        for (int k : keys) fx.kit.setKeyValue(k, value);
        reports(100);
        // Unpinning hands each key back to the kit, whose finger is off, so the 50 reports after
        // it let the press fall.
        for (int k : keys) fx.kit.setKeyValue(k, std::nullopt);
        reports(50);
    }
    void finish() { button("GuideFinishButton")->click(); }

    // The whole application with the virtual kit; dir receives the reports the save tests write.
    AppFixture fx;
    TempDir dir;
};

TEST_F(GuideTest, TheMainWindowsButtonOpensItAndTheDefaultKeysAreTheEnabledOnes) {
    button("GuideButton")->click();
    EXPECT_TRUE(guide().isVisible());
    EXPECT_EQ(page(), 0);
    // QuorK3A: eight keys, every threshold box enabled.
    EXPECT_EQ(guide().chosenKeys(), 0x00FF);
    // Box 8 exists for models with more keys but is hidden for an eight-key one.
    EXPECT_FALSE(named<QCheckBox>("GuideKeyCheck8")->isVisibleTo(&guide()));

    // A choice made is kept while hidden; a new model brings its own keys.
    named<QCheckBox>("GuideKeyCheck3")->setChecked(false);
    guide().hide();
    button("GuideButton")->click();
    // Clearing K03 cleared bit 3, so 0x00FF became 0x00F7, and reopening did not reset it.
    EXPECT_EQ(guide().chosenKeys(), 0x00F7);
    fx.form1().ComboBox1->setCurrentIndex(3);  // QuorR5B: twelve keys
    // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so the test
    // emits it to take the path a user's choice takes.
    Q_EMIT fx.form1().ComboBox1->activated(3);
    ASSERT_TRUE(fx.settle());
    guide().hide();
    button("GuideButton")->click();
    // Twelve keys give bits 0 to 11, 0x0FFF; the earlier choice without K03 is not carried over to
    // the new model.
    EXPECT_EQ(guide().chosenKeys(), 0x0FFF);
    EXPECT_TRUE(named<QCheckBox>("GuideKeyCheck11")->isVisibleTo(&guide()));
    guide().hide();
}

TEST_F(GuideTest, AStartWithoutAKitOrWithoutAKeyIsRefusedWithAMessage) {
    choose({});
    // startPass is called directly, so the refusal happens on the call itself and not only through
    // the button.
    EXPECT_FALSE(guide().startPass());
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].text, QStringLiteral("请至少选择一个按键"));

    choose({0});
    fx.kit.unplug();
    // Waits until the link has dropped its read handle, so the next start sees no kit rather than
    // one still closing.
    ASSERT_TRUE(fx.settleUntil([this] { return fx.state().readHandle == noHandle; }));
    EXPECT_FALSE(guide().startPass());
    ASSERT_EQ(fx.boxes.shown.size(), 2u);
    EXPECT_EQ(fx.boxes.shown[1].text, QStringLiteral("未连接套件，无法开始调谐"));
    // Neither refusal left the set-up page.
    EXPECT_EQ(page(), 0);
}

// The countdown runs on report time; at its end the keys too noisy for 5:1 are named at once,
// before any press.
TEST_F(GuideTest, IdleCountsDownAndFlagsTooNoisyKeysWhenItEnds) {
    choose({0, 1});
    button("GuideStartButton")->click();
    // Start moves to the pass page at once, and the instruction shows the idle wait before any
    // countdown value.
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(instruction(), QStringLiteral("请勿触摸面板 (等待键值报告)"));
    // K01 swings between 20 and 90: 55 + 5 x 70 is far above the display's top.
    auto swing = [this](int reports) {
        for (int i = 0; i < reports; ++i) {
            fx.kit.setKeyValue(1, i % 2 ? 90 : 20);
            fx.kit.step(1);
        }
        ASSERT_TRUE(fx.settle());
    };
    // After 50 reports, half the span, the pass is still idle and the countdown reads one second.
    swing(50);
    EXPECT_EQ(instruction(), QStringLiteral("请勿触摸面板 (1 秒)"));
    EXPECT_EQ(guide().pass().phase(), GuidePass::Phase::idle);
    // 55 more reports make 105, past the one-second span, so the idle phase ends and the noise
    // check runs.
    swing(55);
    // Only unpins K01; no report follows in this test.
    fx.kit.setKeyValue(1, std::nullopt);
    ASSERT_EQ(guide().pass().phase(), GuidePass::Phase::presses);
    EXPECT_TRUE(instruction().contains(QStringLiteral("依次触摸每个按键")));
    EXPECT_TRUE(instruction().contains(QStringLiteral("噪声过大，无法达到 5:1 信噪比: K01")))
        << instruction().toStdString();
    EXPECT_TRUE(tile(1)->text().contains(QStringLiteral("噪声过大")));
    // K00 stayed at the kit's idle value and is not flagged.
    EXPECT_FALSE(tile(0)->text().contains(QStringLiteral("噪声过大")));
}

// Needs the pass analysis to find presses.
TEST_F(GuideTest, TilesTurnGreenAsEachChosenKeyIsCaughtInAnyOrder) {
    choose({0, 1, 2});
    startAndIdle();
    for (int k : {0, 1, 2}) {
        // Every chosen key starts waiting, with its tile shown.
        EXPECT_EQ(guide().tiles().state(k), Tile::waiting);
        EXPECT_TRUE(tile(k)->isVisibleTo(&guide()));
    }
    // K03 was not chosen, so its tile is hidden.
    EXPECT_FALSE(tile(3)->isVisibleTo(&guide()));

    // Pressing K02 first shows that catching does not follow key order.
    press({2});
    EXPECT_EQ(guide().tiles().state(2), Tile::caught);
    EXPECT_EQ(tile(2)->palette().color(QPalette::Window), GuideKeyTiles::colour(Tile::caught));
    EXPECT_EQ(guide().tiles().state(0), Tile::waiting);
    // The status counts caught keys against chosen ones.
    EXPECT_EQ(status(), QStringLiteral("已捕获 1 / 3 个按键"));
    press({0});
    EXPECT_EQ(guide().tiles().state(0), Tile::caught);
    EXPECT_EQ(guide().tiles().state(1), Tile::waiting);
    press({1});
    for (int k : {0, 1, 2}) EXPECT_EQ(guide().tiles().state(k), Tile::caught) << k;
    EXPECT_TRUE(status().startsWith(QStringLiteral("所有按键都已捕获")));
    // The pass goes on until the user ends it: a key may be pressed again.
    EXPECT_TRUE(guide().pass().running());
    // A second press at a different value adds to K01's count, which its tile shows.
    press({1}, 150);
    EXPECT_TRUE(tile(1)->text().contains(QStringLiteral("2 次"))) << tile(1)->text().toStdString();
    finish();
    // Finish moves to the results page.
    EXPECT_EQ(page(), 2);
}

// Needs the pass analysis to find presses.
TEST_F(GuideTest, PressesOfTwoKeysOrOfAKeyNotChosenAreFlaggedNotCounted) {
    // Each case names what was pressed, which of the chosen keys K00 and K01 should show as
    // rejected, and the texts the status must contain.
    struct Case {
        const char* name;
        std::vector<int> pressed;
        std::vector<int> rejectedTiles;
        std::vector<QString> says;
    };
    const std::vector<Case> cases{
        {"two keys", {0, 1}, {0, 1}, {QStringLiteral("K00"), QStringLiteral("K01")}},
        {"outside the set", {3}, {}, {QStringLiteral("K03 不在所选的按键中")}},
    };
    // Every case runs its own pass. Each one ends by setting K00's box back to 4 and restarting,
    // so the next case starts from the same thresholds and the set-up page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose({0, 1});
        startAndIdle();
        press(c.pressed);
        // Only the chosen keys are checked; K03's tile is hidden.
        for (int k : {0, 1}) {
            const bool rejected = std::find(c.rejectedTiles.begin(), c.rejectedTiles.end(), k) !=
                                  c.rejectedTiles.end();
            EXPECT_EQ(guide().tiles().state(k), rejected ? Tile::rejected : Tile::waiting) << k;
        }
        // Either kind of press is reported as not counted.
        EXPECT_TRUE(status().contains(QStringLiteral("未计入"))) << status().toStdString();
        for (const QString& part : c.says)
            EXPECT_TRUE(status().contains(part)) << status().toStdString();
        // A clean press afterwards counts as usual.
        press({0});
        EXPECT_EQ(guide().tiles().state(0), Tile::caught);
        // The clean press makes one caught key out of two.
        EXPECT_EQ(status(), QStringLiteral("已捕获 1 / 2 个按键"));
        finish();
        // The results count every press (as `tune` does), but Apply sets only chosen keys.
        fx.clearFrames();
        // Frames were cleared just before, so the count below is of Apply's frames alone.
        button("GuideApplyButton")->click();
        // Edit(18 + k) is key k's box, so Edit(21) is K03's. Both the box and the state keep 4,
        // though the results counted K03's press.
        EXPECT_EQ(fx.form1().Edit(21)->text(), QStringLiteral("04H"));
        EXPECT_EQ(fx.state().keyThreshold(3), 4);
        EXPECT_EQ(fx.frames().size(), 1u);  // K00's threshold
        // Puts K00 back to 4 by the normal typed path before the next case.
        typeAndEnter(fx.form1().Edit(18), QStringLiteral("4"));
        // Back to the set-up page so the next case's Start begins a fresh pass.
        button("GuideRestartButton")->click();
    }
}

// Needs the pass analysis to find presses. The table is the analysis of all rows with the
// default options, one row per key of the model, in the CSV's columns.
TEST_F(GuideTest, ResultsAreTheDefaultAnalysisOfTheRowsInTheTableAndCharts) {
    choose({0, 1});
    startAndIdle();
    press({0});
    press({1});
    finish();
    ASSERT_TRUE(guide().results().has_value());
    // Compared through the CSV text, so every figure and its formatting must match a fresh default
    // analysis of the pass's own rows.
    EXPECT_EQ(touchPassCsv(*guide().results()),
              touchPassCsv(analyzeTouchPass(guide().pass().rows())));

    auto* table = named<QTableWidget>("GuideResultsTable");
    // One row per key of the eight-key model, chosen or not, in twelve columns.
    ASSERT_EQ(table->rowCount(), 8);
    ASSERT_EQ(table->columnCount(), 12);
    for (int r = 0; r < 8; ++r) {
        // resultsRow gives one key's cell texts; every cell is compared with the table.
        const QStringList cells = resultsRow(guide().results()->keys[static_cast<std::size_t>(r)]);
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(table->item(r, c)->text(), cells[c]) << r << "," << c;
    }
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("K00"));
    // Row 5 is K05, which was never pressed, and column 5 shows the not-pressed verdict.
    EXPECT_EQ(table->item(5, 5)->text(), QStringLiteral("未按下"));
    // SNR bars for the pressed keys and the minimum drawn at 5.
    auto* snr = named<QCustomPlot>("GuideSnrChart");
    auto* bars = qobject_cast<QCPBars*>(snr->plottable(0));
    ASSERT_NE(bars, nullptr);
    // One bar per pressed key, K00 and K01.
    EXPECT_EQ(bars->dataCount(), 2);
    auto* line = qobject_cast<QCPItemStraightLine*>(snr->item(0));
    ASSERT_NE(line, nullptr);
    // The minimum SNR line; point1's y sets the height of the horizontal line.
    EXPECT_EQ(line->point1->coords().y(), 5.0);
    auto* map = named<QCustomPlot>("GuideCouplingMap");
    auto* cells = qobject_cast<QCPColorMap*>(map->plottable(0));
    ASSERT_NE(cells, nullptr);
    // One column per key of the model.
    EXPECT_EQ(cells->data()->keySize(), 8);
    EXPECT_TRUE(std::isnan(cells->data()->cell(0, 0)));  // a key against itself
    EXPECT_TRUE(std::isnan(cells->data()->cell(4, 1)));  // K04 was never pressed
    // K00 against K01 holds a figure because both were pressed.
    EXPECT_FALSE(std::isnan(cells->data()->cell(0, 1)));
}

// Needs the pass analysis for suggestions.
TEST_F(GuideTest, ApplySendsTheFramesOfTypingTheSuggestionsAndEnter) {
    choose({0, 1});
    startAndIdle();
    // Different press values give each key its own suggestion.
    press({0}, 120);
    press({1}, 160);
    finish();
    ASSERT_TRUE(guide().results().has_value());
    std::vector<std::pair<int, int>> suggested;
    for (int k : {0, 1}) {
        const auto& s = guide().results()->keys[static_cast<std::size_t>(k)].suggestedThreshold;
        ASSERT_TRUE(s.has_value()) << k;
        suggested.emplace_back(k, *s);
    }

    fx.clearFrames();
    // Edit(18 + k) is key k's threshold box. Typing a value and Enter records the frames of the
    // normal path, one per key here.
    for (auto [k, value] : suggested) typeAndEnter(fx.form1().Edit(18 + k), QString::number(value));
    const auto typed = fx.frames();
    ASSERT_EQ(typed.size(), 2u);
    // Both boxes go back to 4, so Apply has to change them, and the frames of that reset are then
    // cleared.
    for (auto [k, value] : suggested) typeAndEnter(fx.form1().Edit(18 + k), QStringLiteral("4"));
    fx.clearFrames();

    button("GuideApplyButton")->click();
    // Apply sends the same frames in the same order as typing did.
    EXPECT_EQ(fx.frames(), typed);
    for (auto [k, value] : suggested) {
        EXPECT_EQ(fx.form1().Edit(18 + k)->text(), QString::number(value));
        EXPECT_EQ(fx.state().keyThreshold(k), value);
    }
    EXPECT_EQ(status(), QStringLiteral("已应用 2 个建议阀值"));
}

// The CSV beside the PDF is what `tune` gives for the recording beside it.
TEST_F(GuideTest, SaveReportWritesThePdfTheCsvAndTheRecordingThatReproducesIt) {
    choose({0, 1});
    startAndIdle();
    press({0});
    press({1}, 110);
    finish();
    // The queued answer accepts the save dialog with panel.pdf; the CSV and the recording are
    // named from it.
    fx.dialogs.answers.push_back({true, qpath(dir.path() / "panel.pdf")});
    button("GuideSaveButton")->click();
    ASSERT_EQ(fx.dialogs.requests.size(), 1u);
    EXPECT_EQ(fx.dialogs.requests[0].filter, QStringLiteral("*.pdf||*.*"));
    // No box appeared, so every file was written.
    EXPECT_TRUE(fx.boxes.shown.empty());

    EXPECT_EQ(fileText(dir.path() / "panel.pdf").substr(0, 5), "%PDF-");
    // The row store is made on the first row, when the number of values shows the key count.
    std::unique_ptr<TouchPassRows> rows;
    const RecordingReadResult read = readKeyValueRecording(
        dir.path() / "panel-recording.csv",
        [&rows](double seconds, std::span<const std::uint32_t> values, std::uint16_t mask) {
            if (!rows) rows = std::make_unique<TouchPassRows>(static_cast<int>(values.size()));
            rows->add(seconds, values, mask);
        });
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.skippedRows, 0u);
    ASSERT_TRUE(rows);
    // The recording holds every row the pass took.
    EXPECT_EQ(rows->size(), guide().pass().rows().size());
    EXPECT_EQ(rows->keyCount(), 8);
    const std::string csv = fileText(dir.path() / "panel.csv");
    // The saved CSV is both what the recording gives when analysed again and what the guide
    // showed, so the recording reproduces the report.
    EXPECT_EQ(csv, touchPassCsv(analyzeTouchPass(*rows)));
    EXPECT_EQ(csv, touchPassCsv(*guide().results()));
    EXPECT_TRUE(status().startsWith(QStringLiteral("报告已保存")));
}

TEST_F(GuideTest, AFailedWriteIsNamedAndLeavesTheOldFileWhole) {
    choose({0});
    startAndIdle();
    press({0});
    finish();
    const auto csv = dir.path() / "panel.csv";
    // The CSV exists holding "old" and is made owner-read-only, so replacing it fails.
    std::ofstream(csv, std::ios::binary) << "old";
    std::filesystem::permissions(csv, std::filesystem::perms::owner_read);
    // The path has no extension. The guide adds ".pdf" and names the CSV and the recording from
    // the same base.
    EXPECT_FALSE(guide().saveReport(qpath(dir.path() / "panel")));  // ".pdf" is added
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].icon, BoxIcon::error);
    const QString text = fx.boxes.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("报告未能全部保存"))) << text.toStdString();
    // The message names the file that failed and not the one that was written.
    EXPECT_TRUE(text.contains(qpath(csv))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("panel.pdf"))) << text.toStdString();
    // The old CSV is untouched, not truncated.
    EXPECT_EQ(fileText(csv), "old");
    // The other two are written; nothing half-made is left beside them.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Exactly three entries, so no temporary file is left.
    EXPECT_EQ(names, (std::vector<std::string>{"panel-recording.csv", "panel.csv", "panel.pdf"}));
    EXPECT_EQ(fileText(dir.path() / "panel.pdf").substr(0, 5), "%PDF-");
}

TEST_F(GuideTest, AnUnpluggedKitStopsThePassWithAMessageAndKeepsWhatWasCaptured) {
    choose({0, 1});
    startAndIdle();
    // K00 is held pressed, so the pass is cut off in the middle of a press.
    fx.kit.setKeyValue(0, 130);
    reports(80);
    const std::size_t captured = guide().pass().rows().size();
    // 105 idle reports plus 80 make at least 185 rows.
    ASSERT_GE(captured, 185u);
    fx.kit.unplug();
    // Waits until the link's loss of the kit has stopped the pass.
    ASSERT_TRUE(fx.settleUntil([this] { return !guide().pass().running(); }));
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].icon, BoxIcon::warning);
    EXPECT_TRUE(fx.boxes.shown[0].text.startsWith(QStringLiteral("套件已断开，调谐已停止")));
    // The message gives the number of rows captured.
    EXPECT_TRUE(fx.boxes.shown[0].text.contains(QString::number(captured)))
        << fx.boxes.shown[0].text.toStdString();
    EXPECT_EQ(guide().pass().rows().size(), captured);
    // The stop goes straight to the results page, with results from the rows so far.
    EXPECT_EQ(page(), 2);
    ASSERT_TRUE(guide().results().has_value());
    EXPECT_EQ(named<QTableWidget>("GuideResultsTable")->rowCount(), 8);
    // What was captured can still be saved.
    EXPECT_TRUE(guide().saveReport(qpath(dir.path() / "cut.pdf")));
    // The recording is named from the PDF's base, "cut".
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "cut-recording.csv"));
}

TEST_F(GuideTest, HidingTheWindowKeepsThePassGoing) {
    choose({0});
    button("GuideButton")->click();
    button("GuideStartButton")->click();
    // 50 reports, half of the idle span, before hiding.
    reports(50);
    guide().hide();
    reports(60);  // idle ends while hidden
    EXPECT_EQ(guide().pass().phase(), GuidePass::Phase::presses);
    button("GuideButton")->click();
    EXPECT_EQ(page(), 1);
    // One row per report from Start: 50 plus 60.
    EXPECT_EQ(guide().pass().rows().size(), 110u);
    // The choice of K00 alone survives hiding and reopening.
    EXPECT_EQ(guide().chosenKeys(), 0x0001);
    guide().hide();
}

TEST(TuningGuideLanguage, EnglishTextsShowInTheGuide) {
    QTemporaryDir settingsHome;  // the language choice is kept there, not in the user's own
    ASSERT_TRUE(settingsHome.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsHome.path());
    // installLanguage returns the language it put in place. The fixture below is made after it, so
    // its widgets carry English texts.
    ASSERT_EQ(installLanguage(*qApp, QString::fromLatin1(englishLanguage)),
              QString::fromLatin1(englishLanguage));
    {
        AppFixture fx;
        TuningGuideWindow& guide = fx.app->tuningGuide();
        auto* open = fx.form1().findChild<QPushButton*>(QStringLiteral("GuideButton"));
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text(), QStringLiteral("Tuning guide"));
        EXPECT_EQ(guide.windowTitle(), QStringLiteral("Tuning guide"));
        // Keys 0 and 1 are chosen by mask, without the check boxes.
        guide.setChosenKeys(0b11);
        ASSERT_TRUE(guide.startPass());
        // 20 reports keep the pass inside its idle span, so the instruction is the idle one.
        fx.kit.step(20);
        ASSERT_TRUE(fx.settle());
        auto* instruction = guide.findChild<QLabel*>(QStringLiteral("GuideInstructionLabel"));
        EXPECT_TRUE(instruction->text().startsWith(QStringLiteral("Do not touch the panel")))
            << instruction->text().toStdString();
        // Ending during idle still fills the results table, which the checks below read.
        guide.endPass();
        auto* table = guide.findChild<QTableWidget*>(QStringLiteral("GuideResultsTable"));
        EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Key"));
        EXPECT_EQ(table->horizontalHeaderItem(4)->text(), QStringLiteral("SNR"));
        // The status, every button, label, table cell and header are collected, and none may hold
        // a CJK character.
        std::vector<QString> texts{guide.statusLabel()->text()};
        for (QAbstractButton* b : guide.findChildren<QAbstractButton*>())
            texts.push_back(b->text());
        for (QLabel* l : guide.findChildren<QLabel*>()) texts.push_back(l->text());
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                texts.push_back(table->item(r, c)->text());
        for (int c = 0; c < table->columnCount(); ++c)
            texts.push_back(table->horizontalHeaderItem(c)->text());
        for (const QString& text : texts) EXPECT_FALSE(hasCjk(text)) << text.toStdString();
    }
    // The language is set on the application object, so Chinese is put back for the tests after
    // this one.
    installLanguage(*qApp, QString::fromLatin1(chineseLanguage));
}

}  // namespace
}  // namespace quor::test
