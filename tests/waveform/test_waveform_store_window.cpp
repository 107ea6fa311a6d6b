// The waveform window over its recording store: a full disk under the recording's temporary
// files, the streamed import's refusals and its count of skipped lines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <fstream>

#include "mainwindow/tform1.h"
#include "recording/journal_file.h"
#include "recording/spill_file.h"
#include "tests/support/live_display_support.h"
#include "tests/support/temp_dir.h"
#include "waveform/tform3.h"
#include "waveform/waveform_plottable.h"

namespace quor::test {
namespace {

struct WriteFault {
    explicit WriteFault(std::uint64_t bytesBeforeFault) {
        SpillFile::failWritesAfterForTesting(bytesBeforeFault);
        journal::JournalFile::failWritesAfterForTesting(bytesBeforeFault);
    }
    ~WriteFault() {
        SpillFile::failWritesAfterForTesting(std::nullopt);
        journal::JournalFile::failWritesAfterForTesting(std::nullopt);
    }
};

TEST(WaveformStoreWindow, FullDiskWarnsOnceStopsGrowthAndStaysSavable) {
    AppFixture fx;
    fx.boxes.shown.clear();
    TForm3& w = fx.form3();
    TempDir dir;
    w.CheckBox(1)->setChecked(true);
    ChannelSeries& series = w.Series(1)->series();
    series.setStore(dir.path(), 1);
    fx.applyReport(waveformReportAll(0x123));
    ASSERT_EQ(series.size(), 2u);

    {
        WriteFault fault(0);
        // More than the one chunk kept in memory: the first move to disk fails.
        series.appendMany(std::vector<std::uint16_t>(2 * ChannelSeries::chunkSamples, 500));
        ASSERT_TRUE(series.full());
        const std::size_t held = series.size();
        fx.applyReport(waveformReportAll(0x124));
        EXPECT_EQ(series.size(), held);  // the live sample is not taken

        w.replotNow();
        w.replotNow();
        ASSERT_EQ(fx.boxes.shown.size(), 1u) << fx.boxes.shown.back().text.toStdString();
        EXPECT_EQ(fx.boxes.shown[0].icon, BoxIcon::warning);
        EXPECT_TRUE(fx.boxes.shown[0].text.contains(QStringLiteral("磁盘空间不足")));
        EXPECT_TRUE(fx.boxes.shown[0].text.contains(QStringLiteral("No space")));
        EXPECT_EQ(series.range(), (ValueRange{0x123, 1300}));
    }

    // What is held is saved as always: the log's lines, one per report.
    const auto target = dir.path() / "w.txt";
    fx.dialogs.answers.push_back({true, QString::fromStdString(target.string())});
    w.Button(3)->click();
    EXPECT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(target), 2u * 132u);

    // A cleared recording grows again, and a later full disk is told again.
    series.clear();
    w.replotNow();
    EXPECT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_TRUE(series.append(7));
}

// A full disk under the log (what "保存数据" writes) while reports stream in: each step is told
// when it happens and as it is. First the log goes on in memory; only once that is full are
// reports dropped, and then their count is shown at the bottom of the window as it grows.
TEST(WaveformStoreWindow, FullDiskUnderTheLogTellsEachStepWhenItHappens) {
    AppFixture fx;
    fx.boxes.shown.clear();
    TForm3& w = fx.form3();
    WaveformLog& log = fx.form1().waveformLog();
    auto* droppedLine = w.findChild<QLabel*>(QStringLiteral("droppedWaveformReportsLabel"));
    ASSERT_NE(droppedLine, nullptr);
    EXPECT_TRUE(droppedLine->isHidden());
    const std::vector<std::uint8_t> report = waveformReportAll(0x123);
    auto decode = [&](int count) {
        for (int i = 0; i < count; ++i) fx.applyReport(report);
        QCoreApplication::processEvents();
    };

    WriteFault fault(0);
    // Reports go to the temporary file a batch at a time; the first batch fails.
    while (log.spillError().empty()) fx.applyReport(report);
    QCoreApplication::processEvents();
    const std::uint64_t roomLeft = log.reportsLeftInMemory();
    ASSERT_GT(roomLeft, 1u);
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    const QString inMemory = fx.boxes.shown[0].text;
    EXPECT_EQ(fx.boxes.shown[0].icon, BoxIcon::warning);
    EXPECT_TRUE(inMemory.contains(QStringLiteral("No space"))) << inMemory.toStdString();
    EXPECT_TRUE(inMemory.contains(QStringLiteral("内存中继续"))) << inMemory.toStdString();
    EXPECT_TRUE(inMemory.contains(QString::number(roomLeft))) << inMemory.toStdString();
    EXPECT_FALSE(inMemory.contains(QStringLiteral("停止增长"))) << inMemory.toStdString();
    EXPECT_TRUE(droppedLine->isHidden());

    // Up to the memory bound every report is kept and nothing more is said.
    for (std::uint64_t i = 0; i + 1 < roomLeft; ++i) ASSERT_TRUE(log.appendReport(report));
    const std::size_t lines = log.lineCount();
    decode(1);
    EXPECT_EQ(log.lineCount(), lines + 1);
    EXPECT_EQ(log.droppedReports(), 0u);
    EXPECT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_TRUE(droppedLine->isHidden());

    // The next report is dropped: told once, and counted at the bottom as the count grows.
    decode(1);
    EXPECT_EQ(log.droppedReports(), 1u);
    ASSERT_EQ(fx.boxes.shown.size(), 2u);
    const QString dropping = fx.boxes.shown[1].text;
    EXPECT_TRUE(dropping.contains(QStringLiteral("记录已停止增长"))) << dropping.toStdString();
    EXPECT_TRUE(dropping.contains(QStringLiteral("已丢弃 1 个"))) << dropping.toStdString();
    EXPECT_FALSE(droppedLine->isHidden());
    EXPECT_TRUE(droppedLine->text().contains(QStringLiteral(" 1 ")))
        << droppedLine->text().toStdString();
    decode(41);
    EXPECT_EQ(log.droppedReports(), 42u);
    EXPECT_TRUE(droppedLine->text().contains(QStringLiteral(" 42 ")))
        << droppedLine->text().toStdString();
    EXPECT_EQ(fx.boxes.shown.size(), 2u);
    EXPECT_EQ(log.lineCount(), lines + 1);

    // A cleared recording starts over: the count goes, and a later full disk is told again.
    log.clear();
    decode(1);
    EXPECT_TRUE(droppedLine->isHidden());
    EXPECT_EQ(fx.boxes.shown.size(), 2u);
}

TEST(WaveformStoreWindow, ImportRefusesDevicesAndCountsSkippedLines) {
    AppFixture fx;
    fx.boxes.shown.clear();
    TForm3& w = fx.form3();
    fx.dialogs.answers.push_back({true, QStringLiteral("/dev/zero")});
    w.Button(4)->click();
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].icon, BoxIcon::error);
    EXPECT_TRUE(fx.boxes.shown[0].text.contains(QStringLiteral("not a regular file")));
    EXPECT_TRUE(w.Series(1)->series().empty());

    TempDir dir;
    const auto file = dir.path() / "in.txt";
    {
        std::ofstream out(file, std::ios::binary);
        std::string line = "00";
        line.resize(130, '1');
        out << "junk\r\n\r\n" << line << "\r\n" << std::string(300, '0') << "\r\n" << line;
    }
    fx.dialogs.answers.push_back({true, QString::fromStdString(file.string())});
    w.Button(4)->click();
    EXPECT_EQ(fx.boxes.shown.size(), 1u);  // skipped lines are never a box
    EXPECT_EQ(w.skippedImportLines(), 3u);
    EXPECT_EQ(w.Series(1)->series().size(), 3u);  // the start point and two samples
}

}  // namespace
}  // namespace quor::test
