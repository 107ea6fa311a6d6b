/*
 * A tool window showing per-key touch margins from one of two trackers: a live one fed by every
 * key-values report, or one filled from a recording file, which takes over while loaded. refresh
 * rebuilds the source line and the table from tracker() and keyCount(), which both switch on
 * whether a recording is loaded. It runs every 250 ms while the window is shown and after each
 * change. Applying a suggestion types it into the main window's threshold box, so it follows the
 * same path as a hand-typed value.
 */
#include "tuning/touch_margins_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "tuning/core/key_value_recording.h"
#include "tuning/core/span_statistics.h"
#include "tuning/threshold_boxes.h"
#include "ui/button_table.h"
#include "ui/local_path.h"
#include "ui/refresh_while_shown.h"
#include "ui/window_teardown.h"

namespace quor {
namespace {

constexpr int liveRefreshMs = 250;
// The table's column indices, in the same order as the header list; columnCount comes last so that
// it equals the number of columns, and apply has an empty header.
enum Column {
    key,
    threshold,
    marker,
    lowestTouched,
    highestUntouched,
    detection,
    falseDetection,
    suggestion,
    apply,
    columnCount
};

QString translated(const char* text) {
    return QCoreApplication::translate("TouchMarginsWindow", text);
}

// A value that is absent shows as "-".
template <typename T>
QString optionalText(const std::optional<T>& v) {
    return v ? QString::number(*v) : QStringLiteral("-");
}

QString suggestionText(const KeyMargin& m) {
    switch (m.separation) {
        // This case reads the suggested threshold unchecked, so it relies on touchMargin always
        // setting one when it reports separated.
        case Separation::separated:
            return translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "建议阀值 %1"))
                .arg(*m.suggestedThreshold);
        case Separation::noStepInGap:
            return translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "间隙内没有整数阀值"));
        case Separation::overlap:
            return translated(QT_TRANSLATE_NOOP("TouchMarginsWindow",
                                                "触摸值与未触摸值重叠,没有能区分它们的阀值"));
        case Separation::notEnoughData:
            return translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "数据不足"));
    }
    // This is reached only for a value the switch does not list, which shows as empty.
    return {};
}

}  // namespace

TouchMarginsWindow::TouchMarginsWindow(QWidget& mainWindow, SessionState& state, Platform& platform)
    : QWidget(&mainWindow, Qt::Tool), mainWindow_(mainWindow), state_(state), platform_(platform) {
    setObjectName(QStringLiteral("TouchMarginsWindow"));
    setWindowTitle(translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "触摸余量")));
    auto* layout = new QVBoxLayout(this);
    source_ = new QLabel(this);
    source_->setObjectName(QStringLiteral("MarginSource"));
    layout->addWidget(source_);

    table_ =
        makeButtonTable(*this, QStringLiteral("MarginTable"),
                        {translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "按键")),
                         translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "阀值")),
                         translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "标记")),
                         translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "最低触摸值")),
                         translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "最高未触摸值")),
                         translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "检测余量")),
                         translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "误触余量")),
                         translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "建议")), QString()});
    table_->horizontalHeaderItem(lowestTouched)
        ->setToolTip(translated(QT_TRANSLATE_NOOP(
            "TouchMarginsWindow", "按键按下时稳定部分的最低值（不计手指按下和松开的过渡）")));
    table_->horizontalHeaderItem(highestUntouched)
        ->setToolTip(translated(QT_TRANSLATE_NOOP(
            "TouchMarginsWindow", "按键未触摸时稳定部分的最高值（不计手指按下和松开的过渡）")));
    layout->addWidget(table_);

    auto* row = new QHBoxLayout;
    auto button = [this, row](const char* name, const QString& text, std::function<void()> slot) {
        addNamedButton(*row, *this, QString::fromLatin1(name), text, std::move(slot));
    };
    button("ResetMarginsButton",
           translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "实时重新开始")),
           [this] { resetLive(); });
    button("LoadRecordingButton",
           translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "载入录制文件")),
           [this] { loadRecordingFromDialog(); });
    row->addStretch();
    button("ApplyAllButton", translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "全部应用建议")),
           [this] { applyAll(); });
    layout->addLayout(row);

    refreshWhileShown(*this, liveRefreshMs, [this] { refresh(); });

    // Below "录制键值", where the hidden calibration button would sit.
    openButton_ = new QPushButton(translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "触摸余量")),
                                  &mainWindow);
    openButton_->setObjectName(QStringLiteral("MarginsButton"));
    openButton_->setGeometry(965, 21, 99, 18);
    connect(openButton_, &QPushButton::clicked, this, [this] {
        show();
        raise();
    });
    resize(820, 480);
    // An initial refresh fills the table before the window is first shown.
    refresh();
}

TouchMarginsWindow::~TouchMarginsWindow() {
    endBehaviours(*this);
}

void TouchMarginsWindow::onKeyValuesReport(std::uint16_t touchMask) {
    // The live tracker is fed even while a recording is shown, using the first keyCount live
    // values.
    live_.addReport(std::span<const std::uint32_t>(state_.keyValue.data(), state_.keyCount),
                    touchMask);
}

void TouchMarginsWindow::resetLive() {
    // Clears the live data and drops any recording, so the view goes back to live reports counted
    // from zero.
    live_.reset();
    recorded_.reset();
    refresh();
}

bool TouchMarginsWindow::loadRecording(const QString& path) {
    // A fresh tracker is filled first, and recorded_ is only replaced on success, so a failed load
    // keeps the previous view.
    TouchMarginTracker tracker;
    std::size_t keys = 0;
    const RecordingReadResult result = readKeyValueRecording(
        localPath(path), [&](double, std::span<const std::uint32_t> values, std::uint16_t mask) {
            // The key count comes from the last report read; a file with no reports gives zero
            // keys and an empty table.
            keys = values.size();
            tracker.addReport(values, mask);
        });
    if (!result.error.empty()) {
        platform_.boxes->show(
            BoxIcon::error,
            translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "无法读取录制文件:\n%1\n%2"))
                .arg(path, QString::fromLocal8Bit(result.error.c_str())));
        return false;
    }
    recorded_ = tracker;
    recordedKeyCount_ = static_cast<int>(keys);
    recordingPath_ = path;
    refresh();
    return true;
}

void TouchMarginsWindow::loadRecordingFromDialog() {
    if (!platform_.dialogs->runOpen(dialogFileName_, QStringLiteral("*.csv||*.*"))) return;
    loadRecording(dialogFileName_);
}

const TouchMarginTracker& TouchMarginsWindow::tracker() const {
    return recorded_ ? *recorded_ : live_;
}

int TouchMarginsWindow::keyCount() const {
    return recorded_ ? recordedKeyCount_ : state_.keyCount;
}

KeyMargin TouchMarginsWindow::margin(int k) const {
    // The margin is measured against the current threshold from session state, even when the data
    // comes from a recording.
    return touchMargin(tracker().key(k), state_.keyThreshold(k));
}

bool TouchMarginsWindow::applySuggestion(int k) {
    const KeyMargin m = margin(k);
    // This returns false, without a refresh, when there is no suggestion or when the key's box is
    // disabled.
    if (!m.suggestedThreshold) return false;
    if (!typeThreshold(mainWindow_, k, *m.suggestedThreshold)) return false;
    refresh();
    return true;
}

int TouchMarginsWindow::applyAll() {
    int applied = 0;
    for (int k = 0; k < keyCount(); ++k) {
        if (applySuggestion(k)) ++applied;
    }
    // Only the keys whose suggestion was actually typed are counted.
    return applied;
}

void TouchMarginsWindow::refresh() {
    // Every report counts for key 0, touched or not.
    const KeyExtremes first = keyCount() > 0 ? tracker().key(0) : KeyExtremes{};
    const auto reports = static_cast<qulonglong>(first.touchedReports + first.untouchedReports);
    source_->setText(
        recorded_
            ? translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "来源: 录制文件 %1 (%2 个报告)"))
                  .arg(recordingPath_)
                  .arg(reports)
            : translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "来源: 实时键值 (%1 个报告)"))
                  .arg(reports));
    const int rows = keyCount();
    table_->setRowCount(rows);
    for (int k = 0; k < rows; ++k) {
        const KeyExtremes e = tracker().key(k);
        const KeyMargin m = margin(k);
        table_->setItem(k, key, readOnlyCell(QString::fromStdString(channelName(k))));
        table_->setItem(k, threshold, readOnlyCell(QString::number(state_.keyThreshold(k))));
        table_->setItem(k, marker, readOnlyCell(QString::number(m.marker)));
        table_->setItem(k, lowestTouched, readOnlyCell(optionalText(e.lowestTouched)));
        table_->setItem(k, highestUntouched, readOnlyCell(optionalText(e.highestUntouched)));
        table_->setItem(k, detection, readOnlyCell(optionalText(m.detectionMargin)));
        table_->setItem(k, falseDetection, readOnlyCell(optionalText(m.falseMargin)));
        QTableWidgetItem* text = readOnlyCell(suggestionText(m));
        if (m.separation == Separation::overlap) text->setForeground(QColor(200, 0, 0));
        table_->setItem(k, suggestion, text);

        // The row's apply button is fetched or made by cellButton on each refresh and named
        // ApplyButton<k>.
        QPushButton* applyButton =
            cellButton(*table_, k, apply, QStringLiteral("ApplyButton%1").arg(k),
                       translated(QT_TRANSLATE_NOOP("TouchMarginsWindow", "应用")), *this,
                       [this, k] { applySuggestion(k); });
        // The button is enabled under the same two conditions applySuggestion checks: a suggested
        // threshold, and an enabled box.
        applyButton->setEnabled(m.suggestedThreshold.has_value() &&
                                thresholdBox(mainWindow_, k)->isEnabled());
    }
}

}  // namespace quor
