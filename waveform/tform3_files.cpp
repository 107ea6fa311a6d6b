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
#include "recording/waveform_file.h"
#include "ui/local_path.h"
#include "ui/status_line.h"
#include "ui/warning_status_line.h"
#include "waveform/tform3.h"
#include "waveform/waveform_import_bar.h"
#include "waveform/waveform_plottable.h"
#include "waveform/waveform_setup_bar.h"

namespace quor {
namespace {

constexpr std::uint16_t importStartValue = 1000;
constexpr int tickedLineWidth = 2;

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

// The chart changes only once the source has given a data row: one without leaves the view, live
// or imported, as it was. Rows go to the lines a step at a time, each channel in one bulk append,
// numbered from 1 as in the file, whatever live reports do meanwhile.
class TForm3::ImportedRows {
  public:
    ImportedRows(TForm3& window, const QString& label) : window_(window), label_(label) {}
    void take(const WaveformValues& values) {
        if (!started_) {
            started_ = true;
            window_.enterImportedView(label_);
        }
        for (std::size_t k = 0; k < waveformChannelCount; ++k) rows_[k].push_back(values[k]);
    }
    void handOver() {
        const std::int64_t first = rowsTaken_ + 1;
        rowsTaken_ += static_cast<std::int64_t>(rows_[0].size());
        for (std::size_t k = 0; k < waveformChannelCount; ++k) {
            window_.appendImported(static_cast<int>(k), rows_[k], first);
            storeFull_ = storeFull_ || window_.importedSeries_[k]->series().full();
            rows_[k].clear();
        }
    }
    bool started() const { return started_; }
    bool storeFull() const { return storeFull_; }
    std::int64_t rowsTaken() const { return rowsTaken_; }

  private:
    TForm3& window_;
    QString label_;
    std::array<std::vector<std::uint16_t>, waveformChannelCount> rows_;
    bool started_ = false;
    bool storeFull_ = false;
    std::int64_t rowsTaken_ = 0;
};

void TForm3::showLogAsImported(const QString& label) {
    if (waveformLog_ == nullptr) return;
    importRunning_ = true;
    std::uint64_t skipped = 0;
    bool started = false;
    {
        FileProgress progress(this, QCoreApplication::translate("TForm3", "正在导入数据..."),
                              false);
        ImportedRows rows(*this, label);
        const std::size_t lines = waveformLog_->lineCount();
        constexpr std::size_t linesPerStep = 64 * 1024;
        for (std::size_t first = 0; first < lines; first += linesPerStep) {
            waveformLog_->visitLines(
                first, linesPerStep,
                [&](std::span<const std::uint8_t> report, std::string_view text) {
                    const std::optional<WaveformValues> values =
                        report.empty() ? importWaveformLine(text, state_.importLastValue)
                                       : importWaveformReport(report, state_.importLastValue);
                    if (values) {
                        rows.take(*values);
                    } else {
                        ++skipped;
                    }
                });
            rows.handOver();
            if (rows.storeFull()) break;
            progress.update(first, lines);
        }
        started = rows.started();
    }
    importRunning_ = false;
    skippedImportLines_ = skipped;
    scheduleReplot();
    if (started) {
        WaveformSetUpBar::setUpRecovered(*this, QByteArray::fromStdString(waveformLog_->setUp()),
                                         label);
    }
}

void TForm3::Button3Click() {
    // The proposed name goes into the folder the dialog was last in.
    const QString name = QString::fromLatin1(defaultSaveName);
    saveDialogFileName_ = saveDialogFileName_.contains(QLatin1Char('/'))
                              ? QDir(QFileInfo(saveDialogFileName_).path()).filePath(name)
                              : name;
    if (!platform_.dialogs->runSave(saveDialogFileName_, QString::fromLatin1(fileFilter))) return;
    if (waveformLog_ == nullptr) return;
    const QString path = saveDialogFileName_;
    const QString notSaved = QCoreApplication::translate("TForm3", "数据未保存到 %1").arg(path);

    // The sidecar is settled first: a save that would leave an old sidecar beside new data does
    // not start. Until finish() a failed save puts the old sidecar back.
    WaveformSetUpBar* setUpBar = WaveformSetUpBar::of(*this);
    std::optional<SidecarSave> sidecar;
    if (setUpBar != nullptr) {
        sidecar.emplace(path, setUpBar->sidecarFileCalls);
        QString refusal;
        if (!setUpBar->prepareSave(*sidecar, refusal)) {
            fileStatus_->show(notSaved);
            platform_.boxes->show(BoxIcon::error, refusal);
            return;
        }
    }

    // Lines logged while the save runs are not written.
    const std::size_t lines = waveformLog_->lineCount();
    std::string error;
    {
        FileProgress progress(this, QCoreApplication::translate("TForm3", "正在保存数据..."),
                              false);
        error = waveformLog_->save(localPath(path), progress.callback());
    }
    if (!error.empty()) {
        fileStatus_->show(notSaved);
        platform_.boxes->show(BoxIcon::error,
                              QCoreApplication::translate("TForm3", "无法写入文件:\n%1\n%2")
                                  .arg(path, QString::fromLocal8Bit(error.c_str())));
        return;
    }
    WaveformSetUpBar::SaveNotes notes;
    if (setUpBar != nullptr) notes = setUpBar->afterSave(*sidecar);
    fileStatus_->show(notes.note.isEmpty()
                          ? QCoreApplication::translate("TForm3", "已保存 %1 行波形数据到 %2")
                                .arg(QString::number(lines), path)
                          : QCoreApplication::translate("TForm3", "已保存 %1 行波形数据到 %2；%3")
                                .arg(QString::number(lines), path, notes.note));
    if (!notes.warning.isEmpty()) platform_.boxes->show(BoxIcon::warning, notes.warning);
}

void TForm3::Button4Click() {
    if (!platform_.dialogs->runOpen(openDialogFileName_, QString::fromLatin1(fileFilter))) return;
    importFile(openDialogFileName_);
}

void TForm3::importFile(const QString& path) {
    WaveformFileReader reader(state_.importLastValue);
    if (const std::string error = reader.open(localPath(path)); !error.empty()) {
        const QString why = QString::fromLocal8Bit(error.c_str());
        fileStatus_->show(
            QCoreApplication::translate("TForm3", "未从 %1 导入任何数据：%2").arg(path, why));
        platform_.boxes->show(
            BoxIcon::error,
            QCoreApplication::translate("TForm3", "无法读取文件:\n%1\n%2").arg(path, why));
        return;
    }

    bool started = false;
    importRunning_ = true;
    bool cancelled = false;
    {
        FileProgress progress(this, QCoreApplication::translate("TForm3", "正在导入数据..."), true);
        ImportedRows rows(*this, path);
        while (reader.step([&](const WaveformValues& values) { rows.take(values); },
                           importStepBytes)) {
            rows.handOver();
            // A cancelled import keeps what it has read.
            if (rows.storeFull() || !progress.update(reader.bytesRead(), reader.totalBytes())) {
                cancelled = true;
                break;
            }
        }
        rows.handOver();
        started = rows.started();
    }
    importRunning_ = false;
    skippedImportLines_ = reader.skippedLines();
    scheduleReplot();

    // Numbers go in with the path at once: a "%2" in a file name stays as it is.
    const std::uint64_t dataLines = reader.acceptedLines();
    const std::uint64_t skipped = reader.skippedLines();
    const QString readError = QString::fromLocal8Bit(reader.error().c_str());
    if (started) {
        fileStatus_->show(
            (cancelled ? QCoreApplication::translate(
                             "TForm3", "导入已取消：已从 %1 导入 %2 行数据，跳过 %3 行")
                       : QCoreApplication::translate("TForm3", "已导入 %1：%2 行数据，跳过 %3 行"))
                .arg(path, QString::number(dataLines), QString::number(skipped)));
        WaveformSetUpBar::dataImported(*this, path);
    } else if (!readError.isEmpty()) {
        fileStatus_->show(
            QCoreApplication::translate("TForm3", "未从 %1 导入任何数据：%2").arg(path, readError));
    } else if (cancelled) {
        fileStatus_->show(QCoreApplication::translate("TForm3", "导入已取消，显示保持不变"));
    } else {
        const QString nothing =
            QCoreApplication::translate(
                "TForm3", "未从 %1 导入任何数据：其中没有波形数据行（跳过 %2 行），显示保持不变")
                .arg(path, QString::number(skipped));
        fileStatus_->show(nothing);
        platform_.boxes->show(BoxIcon::warning, nothing);
    }
    if (!readError.isEmpty()) {
        platform_.boxes->show(
            BoxIcon::error,
            QCoreApplication::translate("TForm3", "无法读取文件:\n%1\n%2").arg(path, readError));
    }
}

void TForm3::enterImportedView(const QString& path) {
    if (!showingImported()) {
        ticksAtImport_ = 0;
        for (int k = 0; k < 16; ++k) {
            if (CheckBox(k + 1)->isChecked()) ticksAtImport_ |= 1U << k;
        }
        for (WaveformPlottable* line : liveSeries_) line->setVisible(false);
        state_.showingImportedData = 1;
    }
    for (WaveformPlottable* line : importedSeries_) {
        line->series().clear();
        line->placement().reset(0);
    }
    for (int k = 15; k >= 0; --k) {
        importedSeries_[static_cast<std::size_t>(k)]->series().addAtZero(importStartValue);
    }
    for (int k = 0; k < 16; ++k) {
        WaveformPlottable* line = importedSeries_[static_cast<std::size_t>(k)];
        const bool ticked = CheckBox(k + 1)->isChecked();
        if (ticked) {
            QPen pen = line->pen();
            pen.setWidth(tickedLineWidth);
            line->setPen(pen);
        }
        line->setVisible(ticked);
    }
    importBar_->showFile(path);
    scheduleReplot();
}

void TForm3::dropImportedData() {
    for (WaveformPlottable* line : importedSeries_) {
        line->series().clear();
        line->placement().clear();
        line->setVisible(false);
    }
    state_.showingImportedData = 0;
    importBar_->hide();
}

void TForm3::BackToLiveButtonClick() {
    if (!showingImported() || importRunning_) return;
    dropImportedData();
    WaveformSetUpBar::importDismissed(*this);
    std::uint32_t changed = 0;
    for (int k = 0; k < 16; ++k) {
        const bool ticked = CheckBox(k + 1)->isChecked();
        liveSeries_[static_cast<std::size_t>(k)]->setVisible(ticked);
        if (ticked != ((ticksAtImport_ >> k & 1U) != 0)) changed |= 1U << k;
    }
    // Boxes ticked or unticked meanwhile start or stop their live channels as if clicked now.
    for (int k = 0; k < 16; ++k) {
        if ((changed >> k & 1U) != 0) channelBoxClick(k);
    }
    fileStatus_->show(QCoreApplication::translate("TForm3", "已回到实时显示，导入的数据已移除"));
    scheduleReplot();
}

void TForm3::noteReportLogged() {
    meterLoggedReport();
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
    for (const auto* lines : {&liveSeries_, &importedSeries_}) {
        for (const WaveformPlottable* line : *lines) {
            if (linesError.empty() && line->series().full())
                linesError = line->series().storeError();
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
                       "磁盘空间不足，记录无法再写入磁盘上的记录文件：\n%1\n"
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
