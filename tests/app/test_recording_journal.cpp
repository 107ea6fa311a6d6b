// The journals a run that did not end normally leaves behind, offered at start: opened in the
// waveform window as imported data (and savable), discarded, kept, or deleted once old.
#include <gtest/gtest.h>

#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "app/recording_journal.h"
#include "mainwindow/tform1.h"
#include "recording/journal_file.h"
#include "recording/waveform_log.h"
#include "tests/support/app_fixture.h"
#include "tests/support/live_display_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_test_helpers.h"
#include "waveform/tform3.h"
#include "waveform/waveform_plottable.h"
#include "waveform/waveform_setup.h"

namespace quor {
namespace {

using test::waveformReport;
using test::waveformReportAll;

// What a killed run leaves: a journal of `reports` noisy waveform reports at 1 000 reports/s,
// and the file that run's save would have written.
struct LeftBehind {
    // Each test copies the live journal out under this name, and this copy is what the offer finds
    // in the folder.
    std::filesystem::path journal;
    std::filesystem::path wouldHaveSaved;
};

// copy_file throws if the target already exists, so a name can be used only once in a folder; the
// loop test empties the folder before each case for this reason.
LeftBehind leaveJournal(const std::filesystem::path& folder, const std::string& name, int reports,
                        unsigned seed) {
    std::filesystem::create_directories(folder);
    WaveformLog log(folder / "live");
    WaveformSetUp setUp;
    setUp.chipCode = 1;
    setUp.chipModel = QStringLiteral("QuorK3A");
    setUp.reportRate = 1000.0;
    // The set-up is logged before any report, so the journal opens with a chip model and a report
    // rate of 1000/s.
    log.setSetUp(sidecarJson(setUp).toStdString());
    std::mt19937 rng(seed);
    for (int i = 0; i < reports; ++i) {
        std::array<std::uint16_t, 16> v{};
        // Each value falls in 1200..1239. The seed makes the data repeatable, and different seeds
        // give a and b different lines.
        for (auto& value : v) value = static_cast<std::uint16_t>(1200 + rng() % 40);
        log.appendReport(waveformReport(v));
    }
    // Without this flush the copied file could lack the last reports.
    log.flushJournal();
    LeftBehind left{folder / name, folder / (name + ".saved.txt")};
    std::filesystem::copy_file(log.journalPath(), left.journal);
    // An empty string from save means success; the file written is the reference the recovered
    // recording must match byte for byte.
    EXPECT_EQ(log.save(left.wouldHaveSaved), "");
    return left;
}

// Starts with extraAtZero() zeros and then the series' values, so two series compare equal only if
// their leading zeros match too.
std::vector<std::uint16_t> pointsOf(const WaveformPlottable* line) {
    const ChannelSeries& s = line->series();
    std::vector<std::uint16_t> points(s.extraAtZero());
    for (std::size_t x = 0; x < s.size(); ++x) points.push_back(s.at(x));
    return points;
}

class RecordingJournalTest : public ::testing::Test {
  protected:
    // The folder is set before any offer. The connection box shown while the fixture starts would
    // otherwise be counted as the first offer.
    RecordingJournalTest() {
        fx.app->recordingJournal().useFolder(folder());
        fx.boxes.shown.clear();  // the start-up's own
    }
    std::filesystem::path folder() const { return dir.path() / "recordings"; }
    RecordingJournal& journal() { return fx.app->recordingJournal(); }

    TempDir dir;
    test::AppFixture fx;
};

TEST_F(RecordingJournalTest, OpenShowsTheRecordingAsImportedDataAndSavesItAsItWas) {
    const LeftBehind left = leaveJournal(folder(), "a.qtj", 3000, 1);
    // Choice 0 is the first button, "打开".
    fx.boxes.choices = {0};
    journal().offerLeftBehind();

    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    const QString text = fx.boxes.shown[0].text;
    // 3000 reports at 1000 reports/s is 3 seconds, shown as 0:00:03.
    EXPECT_TRUE(text.contains(QStringLiteral("3000 个波形报告"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("时长 0:00:03"))) << text.toStdString();
    EXPECT_EQ(fx.boxes.offeredButtons[0], (QStringList{"打开", "丢弃", "保留"}));
    EXPECT_TRUE(fx.form3().isVisible());
    EXPECT_EQ(fx.state().showingImportedData, 1);
    // The log holds the recording again, in its journal, which this run now holds.
    EXPECT_EQ(fx.form1().waveformLog().sampleCount(), 3000u);
    // The opened journal is not offered again, because this run now holds it.
    EXPECT_TRUE(journal::abandonedJournals(folder()).empty());

    std::vector<std::vector<std::uint16_t>> recovered;
    for (int k = 1; k <= 16; ++k) recovered.push_back(pointsOf(fx.form3().ImportedSeries(k)));
    // 3001 is the one start point that the import adds plus the 3000 samples.
    EXPECT_EQ(recovered[0].size(), 3001u);  // the import's start point and the samples

    // "保存数据" writes what the killed run would have saved; importing it draws the same lines.
    const auto saved = dir.path() / "saved.txt";
    fx.dialogs.answers.push_back({true, QString::fromStdString(saved.string())});
    // Button 3 saves through the answered dialog; Button 4 below imports that same file again.
    fx.form3().Button(3)->click();
    EXPECT_EQ(test::fileText(saved), test::fileText(left.wouldHaveSaved));
    fx.dialogs.answers.push_back({true, QString::fromStdString(saved.string())});
    fx.form3().Button(4)->click();
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(pointsOf(fx.form3().ImportedSeries(k)),
                  recovered[static_cast<std::size_t>(k - 1)])
            << "channel " << k;
    }
}

TEST_F(RecordingJournalTest, EachJournalLeftBehindIsOfferedAndTheChoiceIsKept) {
    struct Case {
        const char* what;
        std::deque<int> choices;
        bool keptA;
        bool keptB;
        std::vector<QStringList> buttons;
    };
    const QStringList all{"打开", "丢弃", "保留"};
    const QStringList noOpen{"丢弃", "保留"};
    // Choices are taken one per box in order. An empty queue stands for closing the box, and both
    // journals are then kept.
    const std::vector<Case> cases = {
        {"discard both", {1, 1}, false, false, {all, all}},
        {"keep both", {2, 2}, true, true, {all, all}},
        {"closed without a choice", {}, true, true, {all, all}},
        {"open the first, discard the second", {0, 0}, true, false, {all, noOpen}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder());
        const LeftBehind a = leaveJournal(folder(), "a.qtj", 100, 1);
        const LeftBehind b = leaveJournal(folder(), "b.qtj", 200, 2);
        fx.boxes.shown.clear();
        fx.boxes.offeredButtons.clear();
        fx.boxes.choices = c.choices;
        journal().offerLeftBehind();
        // In the last case the second box has no "打开", so its choice 0 is "丢弃" and b is deleted. a
        // stays because it was opened.
        EXPECT_EQ(fx.boxes.offeredButtons, c.buttons) << c.what;
        EXPECT_EQ(std::filesystem::exists(a.journal), c.keptA) << c.what;
        EXPECT_EQ(std::filesystem::exists(b.journal), c.keptB) << c.what;
        // Each case starts from an empty log.
        fx.form1().waveformLog().clear();
    }
}

TEST_F(RecordingJournalTest, OldOrUnreadableJournalsAreOfferedForDeletionOnly) {
    const LeftBehind old1 = leaveJournal(folder(), "old1.qtj", 10, 1);
    const LeftBehind old2 = leaveJournal(folder(), "old2.qtj", 10, 2);
    // 240 hours is ten days, past the 7-day limit passed to offerLeftBehind below.
    const auto tenDaysAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(240);
    std::filesystem::last_write_time(old1.journal, tenDaysAgo);
    std::filesystem::last_write_time(old2.journal, tenDaysAgo);
    const auto garbage = folder() / "garbage.qtj";
    // Has the journal's name pattern but not its content, so it cannot be summarised.
    std::ofstream(garbage) << "not a journal";

    // The first box is for the unreadable file and offers 删除/保留, so choice 1 keeps it. The second
    // box names both old journals, and choice 0 deletes them.
    fx.boxes.choices = {1, 0};  // keep the unreadable one, delete the old ones
    journal().offerLeftBehind(7);
    ASSERT_EQ(fx.boxes.shown.size(), 2u);
    EXPECT_EQ(fx.boxes.offeredButtons[0], (QStringList{"删除", "保留"}));
    EXPECT_TRUE(fx.boxes.shown[1].text.contains(QString::fromStdString(old1.journal.string())));
    EXPECT_TRUE(fx.boxes.shown[1].text.contains(QString::fromStdString(old2.journal.string())));
    EXPECT_TRUE(std::filesystem::exists(garbage));
    EXPECT_FALSE(std::filesystem::exists(old1.journal));
    EXPECT_FALSE(std::filesystem::exists(old2.journal));
    // Deletion-only offers never open anything in the waveform window.
    EXPECT_EQ(fx.state().showingImportedData, 0);
}

TEST_F(RecordingJournalTest, TheRecordingsSetUpGoesIntoItsJournal) {
    // Opens the waveform window; the twenty reports that follow are logged into a journal in the
    // test folder.
    fx.form1().findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    for (int i = 0; i < 20; ++i)
        fx.applyReport(waveformReportAll(static_cast<std::uint16_t>(1200 + i)));
    journal().tick();
    WaveformLog& log = fx.form1().waveformLog();
    log.flushJournal();
    std::string error;
    const auto summary = journal::summarize(log.journalPath(), error);
    ASSERT_TRUE(summary) << error;
    EXPECT_EQ(summary->reports, 20u);
    // The journal's last set-up is JSON that carries the chip model.
    EXPECT_NE(summary->lastSetUp.find("\"chipModel\""), std::string::npos) << summary->lastSetUp;
    EXPECT_EQ(log.journalPath().parent_path(), folder());
}

}  // namespace
}  // namespace quor
