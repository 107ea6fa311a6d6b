// The waveform window over its recording store: a full disk under the recording's temporary
// files, the streamed import's refusals and its count of skipped lines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <fstream>

#include "display/core/spill_file.h"
#include "display/tform3.h"
#include "display/waveform_plottable.h"
#include "mainwindow/tform1.h"
#include "tests/display/live_display_support.h"
#include "tests/display/temp_dir.h"

namespace quor::test {
namespace {

struct WriteFault {
    explicit WriteFault(std::uint64_t bytesBeforeFault) {
        SpillFile::failWritesAfterForTesting(bytesBeforeFault);
    }
    ~WriteFault() { SpillFile::failWritesAfterForTesting(std::nullopt); }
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
