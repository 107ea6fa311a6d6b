/*
 * Writes the shown channels to a CSV file, or the chart to an image, each after a save dialog that
 * starts in the folder of the last export of that kind. writeCsv gathers the shown channels'
 * indices and labels once and clips the span. It then streams the rows in chunks into an atomic
 * writer and commits only after the last chunk is written. exportCsv and exportImage end the same
 * way: on success tell names the file on the status line, and on failure reportError adds a
 * message box. csvPath_ and imagePath_ keep the last chosen paths for the next proposal.
 */
#include "waveform/waveform_exports.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "ui/atomic_file_qt.h"
#include "ui/chart_image.h"
#include "ui/status_line.h"

namespace quor {
namespace {

// Looks the text up in the "WaveformExports" context, the same context the QT_TRANSLATE_NOOP marks
// at the call sites name, so the two must stay equal.
QString translated(const char* text) {
    return QCoreApplication::translate("WaveformExports", text);
}

// Proposes `name` in the folder the dialog was last in.
QString proposal(const QString& last, const char* name) {
    // A last path without a slash, an empty one included, gives the bare name; "/data/run1.csv"
    // with "waveform.csv" gives "/data/waveform.csv".
    const QString file = QString::fromLatin1(name);
    return last.contains(QLatin1Char('/')) ? QDir(QFileInfo(last).path()).filePath(file) : file;
}

// Once the pending text reaches 1 MiB it goes to the file, so memory stays bounded however long
// the recording is.
constexpr std::size_t flushBytes = 1 << 20;

}  // namespace

WaveformExports::WaveformExports(QCustomPlot& chart, const WaveformChannels& channels,
                                 Platform& platform)
    : chart_(chart), channels_(channels), platform_(platform) {}

QString WaveformExports::writeCsv(const QString& path, const WaveformChannels& channels,
                                  SampleSpan rows) {
    std::vector<int> shown;
    std::vector<std::string> labels;
    for (int k = 0; k < WaveformChannels::count; ++k) {
        if (!channels.shown(k)) continue;
        shown.push_back(k);
        labels.push_back(WaveformChannels::label(k).toStdString());
    }
    // Row numbers start at 1 and last is exclusive: a span {0, 5000} with shownEnd 3000 writes
    // rows 1 to 2999, and a span that clips to nothing writes the header alone.
    rows.first = std::max<std::size_t>(rows.first, 1);
    rows.last = std::min(rows.last, channels.shownEnd());

    // The early returns below skip commit, so a failed export never reaches the target path.
    AtomicFileWriter file(localPath(path));
    std::string error;
    const auto failed = [&] { return QString::fromLocal8Bit(error.c_str()); };
    if (!file.open(error)) return failed();
    std::string text;
    appendCsvHeader(text, labels);
    // Reused for every row; a slot left empty by valueAt becomes an empty field in that row.
    std::vector<std::optional<std::uint16_t>> values(shown.size());
    for (std::size_t x = rows.first; x < rows.last; ++x) {
        for (std::size_t i = 0; i < shown.size(); ++i)
            values[i] = channels.valueAt(shown[i], static_cast<std::int64_t>(x));
        appendCsvRow(text, x, values);
        if (text.size() >= flushBytes) {
            if (!file.write(text, error)) return failed();
            text.clear();
        }
    }
    // Flushes the remainder, which may be empty, and commits only if that write worked.
    if (!file.write(text, error) || !file.commit(error)) return failed();
    return {};
}

bool WaveformExports::exportCsv(std::optional<SampleSpan> rows) {
    csvPath_ = proposal(csvPath_, csvName);
    if (!platform_.dialogs->runSave(csvPath_, QString::fromLatin1(csvFilter))) return false;
    // Without a span, every sample from 1 up to shownEnd is written.
    const SampleSpan span = rows.value_or(SampleSpan{1, channels_.shownEnd()});
    const QString error = writeCsv(csvPath_, channels_, span);
    if (!error.isEmpty()) {
        reportError(csvPath_, error);
        return false;
    }
    // The message depends on whether a span was given (the visible range) or not (all data).
    tell(rows ? translated(QT_TRANSLATE_NOOP("WaveformExports", "已将可见范围导出为 CSV：%1"))
                    .arg(csvPath_)
              : translated(QT_TRANSLATE_NOOP("WaveformExports", "已将全部数据导出为 CSV：%1"))
                    .arg(csvPath_));
    return true;
}

bool WaveformExports::exportImage() {
    imagePath_ = proposal(imagePath_, imageName);
    if (!platform_.dialogs->runSave(imagePath_, QString::fromLatin1(imageFilter))) return false;
    // Like writeCsv, an empty string means success.
    const QString error = writeChartImage(chart_, imagePath_);
    if (!error.isEmpty()) {
        reportError(imagePath_, error);
        return false;
    }
    tell(
        translated(QT_TRANSLATE_NOOP("WaveformExports", "已将图表导出为图像：%1")).arg(imagePath_));
    return true;
}

// Without setStatusLine the messages are dropped, and exports still succeed or fail as before.
void WaveformExports::tell(const QString& text) {
    if (status_ != nullptr) status_->show(text);
}

// The status line gets the short note and the box gets the path and the writer's error text.
void WaveformExports::reportError(const QString& path, const QString& error) {
    tell(translated(QT_TRANSLATE_NOOP("WaveformExports", "未导出，无法写入 %1")).arg(path));
    platform_.boxes->show(
        BoxIcon::error,
        translated(QT_TRANSLATE_NOOP("WaveformExports", "无法写入文件:\n%1\n%2")).arg(path, error));
}

}  // namespace quor
