// "保存数据" and "导入数据" of the waveform window. A recording of an hour is some 3.6 million
// lines, so both stream: the save writes the log line by line, the import reads the file a block
// at a time into the channel lines. Both show their progress and keep the windows painting and the
// reports flowing while they run; the import can be cancelled. Also the notice of a full disk
// under the recording.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProgressDialog>
#include <QStringList>
#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/platform.h"
#include "display/core/waveform_file.h"
#include "display/tform3.h"
#include "display/waveform_plottable.h"
#include "display/waveform_setup_bar.h"
#include "ui/warning_status_line.h"
#include "ui/local_path.h"

namespace quor {
namespace {

constexpr std::uint16_t importStartValue = 1000;
// The import reads this much between two looks at the event loop (a few milliseconds of work).
constexpr std::size_t importStepBytes = 512 * 1024;

// A progress bar that appears only when an operation takes a while, fed from a long loop on the
// GUI thread. Between updates it lets timers, repaints and reports run, but holds the user's
// clicks and keys back until the operation is over, so no other action starts in the middle;
// once shown it is modal, so that only its own Cancel button (when it has one) takes input.
class FileProgress {
  public:
    FileProgress(QWidget* window, const QString& label, bool cancellable) : dialog_(window) {
        dialog_.setWindowTitle(window->windowTitle());
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setLabelText(label);
        if (cancellable) {
            dialog_.setCancelButtonText(QCoreApplication::translate("TForm3", "取消"));
        } else {
            dialog_.setCancelButton(nullptr);
        }
        dialog_.setRange(0, scale);
        dialog_.setMinimumDuration(shownAfterMs);
        dialog_.setValue(0);
        sinceEvents_.start();
    }

    // False once the user cancelled.
    bool update(std::uint64_t done, std::uint64_t total) {
        if (sinceEvents_.elapsed() < eventIntervalMs) return !dialog_.wasCanceled();
        sinceEvents_.restart();
        if (total > 0) {
            const std::uint64_t part = std::min(done, total) * scale / total;
            dialog_.setValue(static_cast<int>(std::min<std::uint64_t>(part, scale - 1)));
        }
        QCoreApplication::processEvents(dialog_.isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
        return !dialog_.wasCanceled();
    }

    ProgressCallback callback() {
        return [this](std::uint64_t done, std::uint64_t total) { update(done, total); };
    }

  private:
    static constexpr int scale = 1000;
    static constexpr int shownAfterMs = 500;
    static constexpr int eventIntervalMs = 30;
    QProgressDialog dialog_;
    QElapsedTimer sinceEvents_;
};

}  // namespace

void TForm3::Button3Click() {
    // The proposed name goes into the folder the dialog was last in.
    const QString name = QString::fromLatin1(defaultSaveName);
    saveDialogFileName_ = saveDialogFileName_.contains(QLatin1Char('/'))
                              ? QDir(QFileInfo(saveDialogFileName_).path()).filePath(name)
                              : name;
    if (!platform_.dialogs->runSave(saveDialogFileName_, QString::fromLatin1(fileFilter))) return;
    if (waveformLog_ == nullptr) return;

    // The sidecar is settled first: a save that would leave an old sidecar beside new data does
    // not start. Until finish() a failed save puts the old sidecar back.
    WaveformSetUpBar* setUpBar = WaveformSetUpBar::of(*this);
    std::optional<SidecarSave> sidecar;
    if (setUpBar != nullptr) {
        sidecar.emplace(saveDialogFileName_, setUpBar->sidecarFileCalls);
        QString refusal;
        if (!setUpBar->prepareSave(*sidecar, refusal)) {
            platform_.boxes->show(BoxIcon::error, refusal);
            return;
        }
    }

    std::string error;
    {
        FileProgress progress(this, QCoreApplication::translate("TForm3", "正在保存数据..."), false);
        error = waveformLog_->save(localPath(saveDialogFileName_), progress.callback());
    }
    if (!error.empty()) {
        platform_.boxes->show(BoxIcon::error,
                              QCoreApplication::translate("TForm3", "无法写入文件:\n%1\n%2")
                                  .arg(saveDialogFileName_, QString::fromLocal8Bit(error.c_str())));
        return;
    }
    if (setUpBar != nullptr) {
        const QString warning = setUpBar->afterSave(*sidecar);
        if (!warning.isEmpty()) platform_.boxes->show(BoxIcon::warning, warning);
    }
}

void TForm3::Button4Click() {
    if (!platform_.dialogs->runOpen(openDialogFileName_, QString::fromLatin1(fileFilter))) return;
    state_.showingImportedData = 1;
    if (importFile(openDialogFileName_)) WaveformSetUpBar::dataImported(*this, openDialogFileName_);
}

bool TForm3::importFile(const QString& path) {
    // The lines change only once the file has given its first line or has been read whole: a
    // file that cannot be opened leaves them as they were.
    bool started = false;
    auto start = [this, &started] {
        if (started) return;
        started = true;
        for (int k = 15; k >= 0; --k) addStartPoint(k, importStartValue, importOrigin_);
        for (WaveformPlottable* line : series_) line->setVisible(false);
    };

    WaveformFileReader reader(state_.importLastValue);
    std::string error = reader.open(localPath(path));
    if (error.empty()) {
        // The file's rows take the next positions, numbered from 1 on the chart.
        importOrigin_ = position_;
        applySampleOrigin();
        importRunning_ = true;
        FileProgress progress(this, QCoreApplication::translate("TForm3", "正在导入数据..."), true);
        // Rows go to the lines a step at a time, each channel in one bulk append.
        std::array<std::vector<std::uint16_t>, waveformChannelCount> rows;
        auto takeRow = [&](const WaveformValues& values) {
            start();
            for (std::size_t k = 0; k < waveformChannelCount; ++k) rows[k].push_back(values[k]);
        };
        bool storeFull = false;
        auto handOver = [&] {
            const std::int64_t first = position_ + 1;
            position_ += static_cast<std::int64_t>(rows[0].size());
            for (std::size_t k = 0; k < waveformChannelCount; ++k) {
                appendImported(static_cast<int>(k), rows[k], first);
                storeFull = storeFull || series_[k]->series().full();
                rows[k].clear();
            }
        };
        bool cancelled = false;
        while (reader.step(takeRow, importStepBytes)) {
            handOver();
            if (storeFull || !progress.update(reader.bytesRead(), reader.totalBytes())) {
                cancelled = true;
                break;
            }
        }
        handOver();
        error = reader.error();
        // A cancelled import keeps what it has read.
        if (error.empty() && !cancelled) start();
        importRunning_ = false;
        skippedImportLines_ = reader.skippedLines();
    }

    // Reports that came in during the import, in their order.
    std::vector<HeldReport> held;
    held.swap(heldReports_);
    for (const HeldReport& report : held) {
        placeReport(report.logged);
        if (report.single) {
            plotSingleFrom(report.bytes, report.chipCode);
        } else {
            plotFrameFrom(report.bytes);
        }
    }
    scheduleReplot();

    if (!error.empty()) {
        platform_.boxes->show(BoxIcon::error,
                              QCoreApplication::translate("TForm3", "无法读取文件:\n%1\n%2")
                                  .arg(path, QString::fromLocal8Bit(error.c_str())));
        return false;
    }
    return true;
}

void TForm3::noteReportLogged() {
    if (waveformLog_ == nullptr || storeNoticeQueued_) return;
    const bool logInMemory = !waveformLog_->spillError().empty();
    if (waveformLog_->droppedReports() == droppedReportsShown_ &&
        logInMemory == storeNoticesGiven_.logInMemory)
        return;
    // Not from inside the hand-over of reports: a box open there would hold back those behind.
    storeNoticeQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            storeNoticeQueued_ = false;
            noticeStoreTrouble();
        },
        Qt::QueuedConnection);
}

void TForm3::noticeStoreTrouble() {
    std::string linesError;
    for (const WaveformPlottable* line : series_) {
        if (line->series().full()) {
            linesError = line->series().storeError();
            break;
        }
    }
    std::string logError;
    std::uint64_t dropped = 0;
    std::uint64_t roomLeft = 0;
    if (waveformLog_ != nullptr) {
        logError = waveformLog_->spillError();
        dropped = waveformLog_->droppedReports();
        roomLeft = waveformLog_->reportsLeftInMemory();
    }

    droppedReportsShown_ = dropped;
    droppedReportsLine_->show(
        dropped == 0 ? QString()
                     : QCoreApplication::translate("TForm3", "磁盘空间不足，已丢弃 %1 个波形报告")
                           .arg(static_cast<qulonglong>(dropped)));

    // A cleared recording starts a new episode.
    StoreNotices& given = storeNoticesGiven_;
    if (linesError.empty()) given.linesFull = false;
    if (logError.empty()) given.logInMemory = false;
    if (dropped == 0) given.logDropping = false;

    QStringList notices;
    if (!linesError.empty() && !given.linesFull) {
        given.linesFull = true;
        notices << QCoreApplication::translate(
                       "TForm3", "磁盘空间不足，波形曲线已停止增长：\n%1\n曲线上已有的点仍可查看。")
                       .arg(QString::fromLocal8Bit(linesError.c_str()));
    }
    if (dropped > 0 && !given.logDropping) {
        // By now going on in memory is over too: only the drops are worth telling.
        given.logDropping = true;
        given.logInMemory = true;
        notices << QCoreApplication::translate(
                       "TForm3",
                       "磁盘空间不足，记录已停止增长：内存中的记录已满，新的波形报告被丢弃"
                       "（已丢弃 %1 个，窗口底部显示最新的数目）。\n%2\n"
                       "已记录的数据仍可查看和保存。")
                       .arg(static_cast<qulonglong>(dropped))
                       .arg(QString::fromLocal8Bit(logError.c_str()));
    } else if (!logError.empty() && !given.logInMemory) {
        given.logInMemory = true;
        notices << QCoreApplication::translate(
                       "TForm3",
                       "磁盘空间不足，记录无法再写入临时文件：\n%1\n"
                       "记录在内存中继续，最多还能记录 %2 个波形报告，之后的报告将被丢弃。"
                       "已记录的数据仍可查看和保存。")
                       .arg(QString::fromLocal8Bit(logError.c_str()))
                       .arg(static_cast<qulonglong>(roomLeft));
    }
    // The flags are set before the box opens: reports decoded while it is open add nothing.
    if (!notices.isEmpty())
        platform_.boxes->show(BoxIcon::warning, notices.join(QStringLiteral("\n\n")));
}

}  // namespace quor
