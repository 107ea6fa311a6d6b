// "保存数据" and "导入数据" of the waveform window. A recording of an hour is some 3.6 million
// lines, so both stream: the save writes the log line by line, the import reads the file line by
// line into the channel lines. Both show their progress and keep the windows painting and the
// reports flowing while they run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <filesystem>

#include "display/core/waveform_file.h"
#include "display/tform3.h"
#include "display/waveform_plottable.h"
#include "display/waveform_setup_bar.h"

namespace quor {
namespace {

constexpr std::uint16_t importStartValue = 1000;

std::filesystem::path localPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A progress bar that appears only when an operation takes a while, fed from a long loop on the
// GUI thread. Between updates it lets timers, repaints and reports run, but holds the user's
// clicks and keys back until the operation is over, so no other action starts in the middle.
class FileProgress {
  public:
    FileProgress(QWidget* window, const QString& label) : dialog_(window) {
        dialog_.setWindowTitle(window->windowTitle());
        dialog_.setLabelText(label);
        dialog_.setCancelButton(nullptr);
        dialog_.setRange(0, scale);
        dialog_.setMinimumDuration(shownAfterMs);
        dialog_.setValue(0);
        sinceEvents_.start();
    }

    void update(std::uint64_t done, std::uint64_t total) {
        if (sinceEvents_.elapsed() < eventIntervalMs) return;
        sinceEvents_.restart();
        if (total > 0) {
            const std::uint64_t part = std::min(done, total) * scale / total;
            dialog_.setValue(static_cast<int>(std::min<std::uint64_t>(part, scale - 1)));
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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

    std::string error;
    {
        FileProgress progress(this, QStringLiteral("正在保存数据..."));
        error = waveformLog_->save(localPath(saveDialogFileName_), progress.callback());
    }
    if (!error.empty()) {
        platform_.boxes->show(BoxIcon::error,
                              QStringLiteral("无法写入文件:\n%1\n%2")
                                  .arg(saveDialogFileName_, QString::fromLocal8Bit(error.c_str())));
    }
    if (error.empty()) WaveformSetUpBar::dataSaved(*this, saveDialogFileName_);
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
        for (int k = 15; k >= 0; --k)
            series_[static_cast<std::size_t>(k)]->series().addAtZero(importStartValue);
        for (WaveformPlottable* line : series_) line->setVisible(false);
    };

    std::string error;
    importRunning_ = true;
    {
        FileProgress progress(this, QStringLiteral("正在导入数据..."));
        error = importWaveformFile(
            localPath(path), state_.importLastValue,
            [this, &start](const WaveformValues& values) {
                start();
                for (std::size_t k = 0; k < waveformChannelCount; ++k) {
                    series_[k]->series().append(values[k]);
                }
            },
            progress.callback());
    }
    if (error.empty()) start();
    importRunning_ = false;

    // Reports that came in during the import, in their order.
    std::vector<HeldReport> held;
    held.swap(heldReports_);
    for (const HeldReport& report : held) {
        if (report.single) {
            plotSingleFrom(report.bytes, report.chipCode);
        } else {
            plotFrameFrom(report.bytes);
        }
    }
    scheduleReplot();

    if (!error.empty()) {
        platform_.boxes->show(BoxIcon::error,
                              QStringLiteral("无法读取文件:\n%1\n%2")
                                  .arg(path, QString::fromLocal8Bit(error.c_str())));
        return false;
    }
    return true;
}

}  // namespace quor
