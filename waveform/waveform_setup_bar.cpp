/*
 * Shows, in a strip along the top of the chart window, the set-up an imported recording was made
 * with, or why its sidecar could not be used, and offers to apply it. It also turns SidecarSave
 * outcomes into user messages. There is one bar per window, found by its object name through
 * static helpers, so callers reach it without holding a pointer. An import or a recovery passes a
 * parsed sidecar to useSetUp, which stores the set-up, hands its report rate to the window's time
 * axis and shows text; Apply passes the stored set-up to applySetUp.
 */
#include "waveform/waveform_setup_bar.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "waveform/tform3.h"

namespace quor {
namespace {

// Pixel geometry of the strip: its height, and its left and top insets within the window.
constexpr int barHeight = 22;
constexpr int barLeft = 6;
constexpr int barTop = 2;

QString translated(const char* text) {
    return QCoreApplication::translate("WaveformSetUpBar", text);
}

QString describe(const WaveformSetUp& s) {
    QString text =
        translated(QT_TRANSLATE_NOOP("WaveformSetUpBar", "录制设置: %1 地址 %2H 灵敏度 %3 %4"))
            .arg(s.chipModel, QString::number(s.busAddress, 16).toUpper().rightJustified(2, u'0'),
                 QString::number(s.sensitivity),
                 s.multiKeyMode ? translated(QT_TRANSLATE_NOOP("WaveformSetUpBar", "多键模式"))
                                : translated(QT_TRANSLATE_NOOP("WaveformSetUpBar", "单键模式")));
    if (s.reportRate)
        text += translated(QT_TRANSLATE_NOOP("WaveformSetUpBar", " 报告率 %1/秒"))
                    .arg(*s.reportRate, 0, 'f', 1);
    if (s.startTime)
        text += translated(QT_TRANSLATE_NOOP("WaveformSetUpBar", " 开始于 %1"))
                    .arg(s.startTime->toLocalTime().toString(Qt::ISODate));
    return text;
}

QString problemText(const SidecarError& e, const QString& path) {
    switch (e.problem) {
        case SidecarProblem::missing:
            return translated(
                       QT_TRANSLATE_NOOP("WaveformSetUpBar", "未找到设置文件 %1,芯片设置未更改"))
                .arg(path);
        case SidecarProblem::unreadable:
            return translated(QT_TRANSLATE_NOOP("WaveformSetUpBar",
                                                "无法读取设置文件 %1: %2,芯片设置未更改"))
                .arg(path, e.detail);
        case SidecarProblem::notJson:
            return translated(
                       QT_TRANSLATE_NOOP("WaveformSetUpBar", "设置文件 %1 格式错误,芯片设置未更改"))
                .arg(path);
        case SidecarProblem::tooLarge:
            return translated(
                       QT_TRANSLATE_NOOP("WaveformSetUpBar", "设置文件 %1 过大,芯片设置未更改"))
                .arg(path);
        case SidecarProblem::badField:
            return translated(QT_TRANSLATE_NOOP("WaveformSetUpBar",
                                                "设置文件 %1 的字段 %2 无效,芯片设置未更改"))
                .arg(path, e.detail);
    }
    // Reached only for a value outside the enum's named cases.
    return {};
}

}  // namespace

WaveformSetUpBar::WaveformSetUpBar(TForm3& window, const SessionState& state)
    : QObject(&window), window_(window), state_(state) {
    setObjectName(QStringLiteral("WaveformSetUpBar"));
    // The lambda holds the timer through a shared pointer, so the timer lives as long as
    // steadySeconds does.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // Seconds since this bar was built, from a monotonic clock; wallClockMs gives milliseconds
    // since the epoch.
    steadySeconds = [clock] { return static_cast<double>(clock->nsecsElapsed()) / 1e9; };
    wallClockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };

    // A child of the window, so place positions the strip in window coordinates.
    bar_ = new QWidget(&window);
    bar_->setObjectName(QStringLiteral("SetUpBar"));
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(bar_);
    status_->setObjectName(QStringLiteral("SetUpStatus"));
    apply_ = new QPushButton(translated(QT_TRANSLATE_NOOP("WaveformSetUpBar", "应用设置")), bar_);
    apply_->setObjectName(QStringLiteral("ApplySetUpButton"));
    // The button shows only while a parsed set-up is held.
    apply_->hide();
    layout->addWidget(status_);
    layout->addWidget(apply_);
    layout->addStretch();
    bar_->hide();
    connect(apply_, &QPushButton::clicked, this, [this] { applyClicked(); });
    // Lets eventFilter see the window's resize and close events.
    window.installEventFilter(this);
    place();
}

WaveformSetUpBar::~WaveformSetUpBar() = default;

WaveformSetUpBar* WaveformSetUpBar::of(QWidget& window) {
    // Relies on the object name set in the constructor; a window without a bar gives null.
    return window.findChild<WaveformSetUpBar*>(QStringLiteral("WaveformSetUpBar"));
}

void WaveformSetUpBar::dataImported(QWidget& window, const QString& dataPath) {
    // A window without a bar ignores the import.
    if (auto* bar = window.findChild<WaveformSetUpBar*>(QStringLiteral("WaveformSetUpBar")))
        bar->afterImport(dataPath);
}

bool WaveformSetUpBar::prepareSave(SidecarSave& sidecar, QString& refusal) {
    QString reason;
    // When prepare fails nothing has been touched, so the caller refuses the save with this
    // message, filled with the sidecar path and the system's reason.
    if (sidecar.prepare(reason)) return true;
    refusal = translated(
                  QT_TRANSLATE_NOOP("WaveformSetUpBar",
                                    "数据未保存：设置文件 %1 描述的是之前的记录，"
                                    "它既无法更新也无法删除（%2）。\n"
                                    "保存会让数据文件与设置文件不一致，所以原来的文件都保持原样。"))
                  .arg(sidecar.path(), reason);
    return false;
}

WaveformSetUpBar::SaveNotes WaveformSetUpBar::afterSave(SidecarSave& sidecar) {
    std::optional<QDateTime> start;
    const ReportRateMeter& meter = window_.rateMeter();
    // The recording's start, when the meter has one, taken as UTC milliseconds since the epoch.
    if (const auto ms = meter.startWallClockMs())
        start = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    const SidecarSave::Result result =
        sidecar.finish(currentSetUp(state_, meter.recordingRate(), start));
    const QString& path = sidecar.path();
    // Written and notWritten fill the first part of SaveNotes. oldRemoved and leftBehind, which
    // leave the data with a removed or mismatched sidecar, fill the second.
    switch (result.outcome) {
        case SidecarSave::Outcome::written:
            return {translated(QT_TRANSLATE_NOOP("WaveformSetUpBar", "设置保存在 %1")).arg(path),
                    {}};
        case SidecarSave::Outcome::notWritten:
            return {translated(QT_TRANSLATE_NOOP("WaveformSetUpBar",
                                                 "设置文件 %1 无法写入（%2），没有设置文件"))
                        .arg(path, result.error),
                    {}};
        case SidecarSave::Outcome::oldRemoved:
            return {
                {},
                translated(QT_TRANSLATE_NOOP("WaveformSetUpBar",
                                             "设置文件 %1 无法更新（%2），它描述的是之前的记录，"
                                             "已将它删除。数据已保存，没有设置文件。"))
                    .arg(path, result.error)};
        case SidecarSave::Outcome::leftBehind:
            return {{},
                    translated(QT_TRANSLATE_NOOP(
                                   "WaveformSetUpBar",
                                   "设置文件 %1 既无法更新也无法删除（%2）：它与刚保存的数据不符，"
                                   "请删除它。"))
                        .arg(path, result.error)};
    }
    return {};
}

void WaveformSetUpBar::setUpRecovered(QWidget& window, const QByteArray& setUpJson,
                                      const QString& label) {
    if (auto* bar = window.findChild<WaveformSetUpBar*>(QStringLiteral("WaveformSetUpBar"))) {
        // Empty set-up bytes count as a missing sidecar, so the bar reports that no set-up was
        // found rather than malformed JSON.
        bar->useSetUp(setUpJson.isEmpty() ? std::variant<WaveformSetUp, SidecarError>(
                                                SidecarError{SidecarProblem::missing, QString()})
                                          : parseSidecar(setUpJson),
                      label);
    }
}

void WaveformSetUpBar::afterImport(const QString& dataPath) {
    const QString path = sidecarPath(dataPath);
    useSetUp(readSidecar(path), path);
}

void WaveformSetUpBar::useSetUp(const std::variant<WaveformSetUp, SidecarError>& result,
                                const QString& path) {
    // On any error the previous set-up and its rate are dropped, so Apply can never apply an
    // earlier file's set-up.
    if (const auto* error = std::get_if<SidecarError>(&result)) {
        imported_.reset();
        apply_->hide();
        // No rate of an earlier file's sidecar for this one.
        useRateForTimeAxis(std::nullopt);
        showStatus(problemText(*error, path));
        return;
    }
    imported_ = std::get<WaveformSetUp>(result);
    // A sidecar may hold no rate, and then the time axis gets none either.
    useRateForTimeAxis(imported_->reportRate);
    apply_->show();
    showStatus(describe(*imported_));
}

void WaveformSetUpBar::applyClicked() {
    // Does nothing without an imported set-up, or when no applySetUp handler is set.
    if (!imported_ || !applySetUp) return;
    applySetUp(*imported_);
    showStatus(translated(QT_TRANSLATE_NOOP("WaveformSetUpBar", "已应用录制设置: %1"))
                   .arg(imported_->chipModel));
}

void WaveformSetUpBar::showStatus(const QString& text) {
    status_->setText(text);
    // The tooltip repeats the text, since a long status may not fit the strip's width.
    status_->setToolTip(text);
    bar_->show();
    // Raised so that the strip stays above the window's other children.
    bar_->raise();
    place();
}

void WaveformSetUpBar::useRateForTimeAxis(std::optional<double> rate) {
    window_.setImportedReportRate(rate);
}

void WaveformSetUpBar::place() {
    // The window's own anchoring may not have resized the chart yet: the panel's width is fixed.
    const int width = window_.width() - window_.Panel1->width() - 2 * barLeft;
    // A 1000 px window with a 200 px panel gives 1000 - 200 - 12 = 788 px; a window narrower than
    // that gives width 0 instead of a negative width.
    bar_->setGeometry(barLeft, barTop, std::max(0, width), barHeight);
}

void WaveformSetUpBar::importDismissed(QWidget& window) {
    if (auto* bar = window.findChild<WaveformSetUpBar*>(QStringLiteral("WaveformSetUpBar")))
        bar->forgetImport();
}

// Leaving imported mode puts the live axis back; the set-up of a file no longer shown is not
// offered.
void WaveformSetUpBar::forgetImport() {
    imported_.reset();
    apply_->hide();
    bar_->hide();
    useRateForTimeAxis(std::nullopt);
}

bool WaveformSetUpBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::Close) {
            // Closing the window drops the imported set-up and its rate.
            forgetImport();
        }
    }
    // Events are never swallowed: the base filter's result is returned, so the window handles them
    // as usual.
    return QObject::eventFilter(watched, event);
}

}  // namespace quor
