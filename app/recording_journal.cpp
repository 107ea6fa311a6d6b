/*
 * Connects the waveform log's journal to the application. A repeating timer lets the log flush and
 * keeps the recording's set-up in the journal up to date. At start, the journal folder is scanned
 * for journals left by runs that did not end normally. Each one is described from its summary and
 * offered through the platform's boxes, to be opened, discarded or kept. Opening hands the journal
 * to the log and shows it in the waveform window as an imported log.
 */
#include "app/recording_journal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <chrono>
#include <variant>
#include <vector>

#include "recording/journal_file.h"
#include "recording/waveform_log.h"
#include "waveform/tform3.h"
#include "waveform/waveform_setup.h"

namespace quor {

namespace {

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// "1:02:03" for a recording's length.
QString lengthText(double seconds) {
    // Rounds to the nearest second: 3723.6 s becomes 3724, shown as "1:02:04". Hours are not
    // padded and can exceed two digits.
    const auto total = static_cast<long long>(seconds + 0.5);
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString sizeText(std::uint64_t bytes) {
    // Below one million bytes, the size is shown as whole kilobytes rounded up: 1 byte gives "1
    // KB" and 999999 gives "1000 KB". From there on, it is shown in megabytes with one decimal, so
    // 2500000 gives "2.5 MB".
    if (bytes < 1000000) return QStringLiteral("%1 KB").arg((bytes + 999) / 1000);
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / 1e6, 0, 'f', 1);
}

}  // namespace

RecordingJournal::RecordingJournal(WaveformLog& log, TForm3& waveformWindow,
                                   const SessionState& state, Platform& platform)
    : log_(log), window_(waveformWindow), state_(state), platform_(platform) {
    // The timer starts in the constructor, so ticks run from then on, whether or not a folder has
    // been set.
    timer_.setInterval(tickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start();
}

void RecordingJournal::useFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    log_.setJournalFolder(folder_);
}

void RecordingJournal::tick() {
    // The set-up joins the journal when a recording starts and then now and then, so that the
    // rate measured over the recording so far is in it.
    const ReportRateMeter& meter = window_.rateMeter();
    const std::optional<std::int64_t> start = meter.startWallClockMs();
    // A changed recording start, a new recording or the start going empty, refreshes the set-up at
    // once. Otherwise it is refreshed every 40th tick, about every 10 seconds at 250 ms.
    if (start != recordingStart_ || ++ticks_ >= setUpEveryTicks) {
        ticks_ = 0;
        recordingStart_ = start;
        std::optional<QDateTime> startTime;
        // The start is stamped in UTC; describe later turns the journal's start into local time
        // for display.
        if (start) startTime = QDateTime::fromMSecsSinceEpoch(*start, Qt::UTC);
        log_.setSetUp(
            sidecarJson(currentSetUp(state_, meter.recordingRate(), startTime)).toStdString());
    }
    // Flushing runs on every tick, whether or not the set-up was refreshed.
    log_.flushIfDue();
}

QString RecordingJournal::describe(const std::filesystem::path& path, QString& problem) const {
    std::string error;
    const std::optional<journal::JournalSummary> summary = journal::summarize(path, error);
    if (!summary) {
        problem = QString::fromUtf8(error.c_str());
        return {};
    }
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(summary->head.startMs).toLocalTime();
    QString length = tr("时长未知");
    const auto setUp = parseSidecar(QByteArray::fromStdString(summary->lastSetUp));
    // A length is only known when the journal's last set-up parses and has a positive report rate:
    // 9000 reports at 100 per second give "0:01:30".
    if (const auto* s = std::get_if<WaveformSetUp>(&setUp);
        s && s->reportRate && *s->reportRate > 0) {
        length =
            tr("时长 %1").arg(lengthText(static_cast<double>(summary->reports) / *s->reportRate));
    }
    return tr("开始于 %1，%2，%3 个波形报告，%4（%5）")
        .arg(start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), length,
             QString::number(summary->reports), sizeText(summary->fileBytes), qpath(path));
}

bool RecordingJournal::open(const std::filesystem::path& path) {
    const std::string error = log_.adoptJournal(path);
    if (!error.empty()) {
        platform_.boxes->show(
            BoxIcon::error,
            tr("无法打开波形记录 %1：\n%2").arg(qpath(path), QString::fromUtf8(error.c_str())));
        return false;
    }
    window_.show();
    window_.showLogAsImported(tr("恢复的记录 %1").arg(qpath(path.filename())));
    return true;
}

void RecordingJournal::offerLeftBehind(int keepDays) {
    if (folder_.empty()) return;
    // Taking now from the file clock makes it comparable with last_write_time.
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto keep = std::chrono::hours(24) * keepDays;
    bool opened = false;
    std::vector<std::filesystem::path> old;
    for (const std::filesystem::path& path : journal::abandonedJournals(folder_)) {
        std::error_code ec;
        const auto modified = std::filesystem::last_write_time(path, ec);
        // A journal whose modification time cannot be read is treated as recent and offered one by
        // one.
        if (!ec && now - modified > keep) {
            old.push_back(path);
            continue;
        }
        QString problem;
        const QString about = describe(path, problem);
        // The success text is never empty, so an empty result means the summary failed and problem
        // holds the reason.
        if (about.isEmpty()) {
            // Nothing in it can be read: only deleting it is worth offering.
            const int choice = platform_.boxes->ask(
                BoxIcon::warning,
                tr("上次运行没有正常结束，留下的波形记录无法读取：\n%1\n删除它吗？").arg(problem),
                {tr("删除"), tr("保留")});
            // The error code keeps a failed delete silent; the file then stays in place.
            if (choice == 0) std::filesystem::remove(path, ec);
            continue;
        }
        QStringList buttons;
        // Open is offered only until one journal has been opened, because the log takes over only
        // one; this shifts the indexes of the other buttons.
        if (!opened) buttons << tr("打开");
        buttons << tr("丢弃") << tr("保留");
        const int choice =
            platform_.boxes->ask(BoxIcon::warning,
                                 tr("上次运行没有正常结束，留下了一段波形记录：\n%1\n"
                                    "打开后可以在波形窗口查看，并用“保存数据”保存。")
                                     .arg(about),
                                 buttons);
        // With Open shown, the buttons are Open, Discard and Keep, so Discard is at index 1;
        // without it, Discard is at 0. Any other answer keeps the file.
        const int discard = opened ? 0 : 1;
        if (!opened && choice == 0) {
            // A failed open shows its own error box, and later journals are still offered Open.
            opened = open(path);
        } else if (choice == discard) {
            std::filesystem::remove(path, ec);
        }
    }
    if (old.empty()) return;
    QStringList names;
    for (const auto& path : old) names << qpath(path);
    const int choice =
        platform_.boxes->ask(BoxIcon::information,
                             tr("以下波形记录是 %1 天以前的运行留下的：\n%2\n删除它们吗？")
                                 .arg(keepDays)
                                 .arg(names.join(QLatin1Char('\n'))),
                             {tr("删除"), tr("保留")});
    // Only the first button, Delete, removes the files; any other answer keeps all of them.
    if (choice != 0) return;
    for (const auto& path : old) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
}

}  // namespace quor
