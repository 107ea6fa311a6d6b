// The waveform window's behaviours: the channel boxes, the live plotting of waveform reports,
// "清除显示", "暂停显示", the close box and the coalesced replot. The two file buttons are in
// tform3_files.cpp.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <span>
#include <utility>

#include "kit/core/frames.h"
#include "recording/waveform_log.h"
#include "ui/replot_coalescer.h"
#include "ui/status_line.h"
#include "waveform/tform3.h"
#include "waveform/waveform_plottable.h"
#include "waveform/waveform_setup_bar.h"
#include "waveform/waveform_view.h"

namespace quor {
namespace {

constexpr std::int32_t startValueAtCreation = 1300;
constexpr ChannelSeries::Rgb restartBlue = 0x0000FF;
constexpr ChannelSeries::Rgb restartTeal = 0x008080;
constexpr int tickedLineWidth = 2;
// R5 chips stream one key at a time; only keys 0..11 can be chosen.
constexpr int lastSingleStreamKey = 11;

// A value of 0 would sit on the axis; most channels draw it as 10, some only at the restart
// point and K03 never.
bool replacesZeroAtRestart(int k) {
    return k != 3;
}
bool replacesZeroLater(int k) {
    return k != 2 && k != 3;
}

std::uint16_t reportWord(const std::array<std::uint8_t, 65>& report, std::size_t at) {
    return static_cast<std::uint16_t>(report[at] << 8 | report[at + 1]);
}

}  // namespace

void TForm3::buildSeries() {
    const QColor hotTrack = QApplication::palette().color(QPalette::Highlight);
    channelColours_ = {QColor(0, 0, 255),
                       QColor(0, 128, 128),
                       QColor(0, 0, 128),
                       QColor(128, 0, 0),
                       QColor(255, 0, 255),
                       QColor(128, 128, 0),
                       QColor(128, 0, 128),
                       QColor(0, 0, 0),
                       QColor(0, 255, 255),
                       QColor(128, 128, 128),
                       QColor(0, 255, 0),
                       QColor(166, 202, 240),
                       hotTrack,
                       QColor(255, 255, 0),
                       QColor(160, 160, 164),
                       QColor(192, 220, 192)};

    Chart1->legend->setVisible(false);
    Chart1->setInteractions({});
    Chart1->plotLayout()->insertRow(0);
    Chart1->plotLayout()->addElement(
        0, 0,
        new QCPTextElement(Chart1, QCoreApplication::translate("TForm3", "触摸芯片实时值显示")));

    auto makeLines = [this](std::array<WaveformPlottable*, 16>& lines, const char* prefix) {
        for (int k = 0; k < 16; ++k) {
            auto* line = new WaveformPlottable(Chart1->xAxis, Chart1->yAxis);
            const QString name = QString::fromLatin1(prefix) + QString::number(k + 1);
            line->setName(name);
            line->setObjectName(name);
            line->setPen(QPen(channelColour(k), 1));
            line->setVisible(false);
            lines[static_cast<std::size_t>(k)] = line;
        }
    };
    makeLines(liveSeries_, "Series");
    makeLines(importedSeries_, "ImportedSeries");

    replotFrames_ = new ReplotCoalescer(
        [this] {
            // A hidden window is drawn when it is shown again.
            if (isVisible()) {
                replotNow();
            } else {
                replotWhenShown_ = true;
            }
        },
        this);
    // Sixteen long lines cost far more than the key chart's bars: on a slow machine the window
    // draws less often rather than take the GUI thread from the decoding and the other windows.
    replotFrames_->setShareBudget(replotShareBudget);
}

void TForm3::connectBehaviours() {
    buildSeries();
    channelStartValue.fill(startValueAtCreation);

    for (int k = 0; k < 16; ++k) {
        connect(CheckBox(k + 1), &QCheckBox::toggled, this, [this, k] { channelBoxClick(k); });
    }
    connect(Button(1), &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button(2), &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button(3), &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button(4), &QPushButton::clicked, this, [this] { Button4Click(); });
}

// In the imported view a box only shows or hides the file's line of the channel; the live
// channel follows the box on the way back to live.
void TForm3::channelBoxClick(int k) {
    WaveformPlottable* line = Series(k + 1);
    const std::uint32_t bit = 1U << k;
    if (CheckBox(k + 1)->isChecked()) {
        QPen pen = line->pen();
        pen.setWidth(tickedLineWidth);
        line->setPen(pen);
        if (state_.showingImportedData == 0) {
            channelMask |= bit;
            // The start value belongs to the newest report: the first sample is the next one.
            addStartPoint(
                k, static_cast<std::uint16_t>(channelStartValue[static_cast<std::size_t>(k)]),
                position_);
        }
        line->setVisible(true);
        if (state_.showingImportedData == 0 && k <= lastSingleStreamKey &&
            state_.r5qSelected == 1) {
            // The kit streams one key of these chips: the others keep their ticks unfed.
            channelMask = bit;
            writeRegister(state_, command::keyValues, static_cast<std::uint8_t>(16 * k + 0x0A));
        }
    } else {
        line->setVisible(false);
        if (state_.showingImportedData == 0) channelMask &= ~bit;
    }
    scheduleReplot();
}

void TForm3::addStartPoint(int k, std::uint16_t value, std::int64_t position) {
    WaveformPlottable* line = liveSeries_[static_cast<std::size_t>(k)];
    // On a line with points the extra point joins x = 0, which keeps its place.
    if (line->series().empty()) line->placement().reset(position);
    line->series().addAtZero(value);
}

void TForm3::appendImported(int k, const std::vector<std::uint16_t>& values, std::int64_t first) {
    WaveformPlottable* line = importedSeries_[static_cast<std::size_t>(k)];
    const std::size_t x = line->series().size();
    if (line->series().appendMany(values) > 0) line->placement().place(x, first);
}

std::uint16_t TForm3::feedChannel(int k, std::uint16_t value) {
    const auto i = static_cast<std::size_t>(k);
    WaveformPlottable* line = liveSeries_[i];
    ChannelSeries& points = line->series();
    if (restartPending[i] == 1) {
        if (replacesZeroAtRestart(k) && value == 0) value = 10;
        channelStartValue[i] = value;
        points.restart(value, k == 0 ? restartBlue : restartTeal);
        line->placement().reset(position_);
        restartPending[i] = 0;
        scheduleReplot();
    } else if (displayPaused == 0) {
        if (replacesZeroLater(k) && value == 0) value = 10;
        if (points.append(value)) line->placement().place(points.size() - 1, position_);
        scheduleReplot();
    }
    return value;
}

std::optional<std::uint64_t> TForm3::nextLoggedSample() const {
    if (waveformLog_ == nullptr) return std::nullopt;
    const std::size_t length =
        std::min<std::size_t>(state_.inputReportLength, state_.reportBuffer.size());
    return waveformLog_->nextSampleNumber(std::span(state_.reportBuffer.data(), length));
}

void TForm3::placeReport(std::optional<std::uint64_t> logged) {
    ++position_;
    if (logged) {
        const std::int64_t origin = position_ - static_cast<std::int64_t>(*logged);
        if (origin != liveOrigin_) {
            liveOrigin_ = origin;
            applySampleOrigin();
        }
    }
}

void TForm3::applySampleOrigin() {
    for (WaveformPlottable* line : liveSeries_) line->setOrigin(liveOrigin_);
    for (WaveformPlottable* line : importedSeries_) line->setOrigin(0);
}

void TForm3::receiveReport(bool single) {
    const std::optional<std::uint64_t> logged = nextLoggedSample();
    // The log's first sample: a new recording, whose rate is measured anew.
    pendingReport_.firstSample = logged == 1U;
    pendingReport_.arrivalNs = arrivalClock_();
    placeReport(logged);
    if (single) {
        plotSingleFrom(state_.reportBuffer, state_.chipCode);
    } else {
        plotFrameFrom(state_.reportBuffer);
    }
}

void TForm3::setArrivalClock(std::function<std::int64_t()> nowNs) {
    arrivalClock_ = std::move(nowNs);
    rateMeter_.restartTimeAxis();
}

// Once per logged report, with what its plotting noted; the set-up's clocks are the bar's.
void TForm3::meterLoggedReport() {
    MeteredReport report = std::exchange(pendingReport_, MeteredReport());
    if (waveformLog_) report.logLines = waveformLog_->lineCount();
    if (!setUpBar_) setUpBar_ = WaveformSetUpBar::of(*this);
    if (const WaveformSetUpBar* bar = setUpBar_) {
        report.loggedSeconds = bar->steadySeconds();
        report.wallClockMs = bar->wallClockMs();
    }
    rateMeter_.note(report);
}

void TForm3::plotWaveformFrame() {
    receiveReport(false);
}

void TForm3::plotWaveformSingle() {
    receiveReport(true);
}

void TForm3::plotFrameFrom(const std::array<std::uint8_t, 65>& report) {
    for (int k = 0; k < 16; ++k) {
        if ((channelMask >> k & 1U) == 0) continue;
        feedChannel(k, reportWord(report, 7 + 2 * static_cast<std::size_t>(k)));
    }
    if (channelMask == 0) {
        for (std::size_t k = 0; k < 16; ++k) channelStartValue[k] = reportWord(report, 7 + 2 * k);
    }
}

void TForm3::plotSingleFrom(const std::array<std::uint8_t, 65>& report, std::uint8_t chipCode) {
    if (report[7] == 0xFF) return;
    std::uint16_t value = reportWord(report, 7);
    const int lastKey = chipCode == 4 ? 11 : 7;
    for (int k = 0; k <= lastKey; ++k) {
        // One value for every fed channel: a 0 made 10 for one stays 10 for the next.
        if ((channelMask >> k & 1U) != 0) value = feedChannel(k, value);
    }
}

void TForm3::Button1Click() {
    // What the imported view shows is the file: clearing it drops the file's data.
    if (showingImported()) {
        BackToLiveButtonClick();
        return;
    }
    for (int k = 0; k < 16; ++k) {
        if (CheckBox(k + 1)->isChecked()) restartPending[static_cast<std::size_t>(k)] = 1;
    }
}

void TForm3::Button2Click() {
    displayPaused = displayPaused == 0 ? 1 : 0;
}

void TForm3::closeEvent(QCloseEvent* event) {
    // The import is adding to the lines; closing now would clear them under it.
    if (importRunning_) {
        event->ignore();
        return;
    }
    state_.liveViewOn = 0;
    for (int n = 16; n >= 1; --n) CheckBox(n)->setChecked(false);
    for (WaveformPlottable* line : liveSeries_) {
        line->series().clear();
        line->placement().clear();
        line->setVisible(false);
    }
    dropImportedData();
    channelMask = 0;
    fileStatus_->show(QString());
    sendCommand(state_, command::keyValues);
    scheduleReplot();
    QWidget::closeEvent(event);
}

void TForm3::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (replotWhenShown_) {
        replotWhenShown_ = false;
        scheduleReplot();
    }
}

void TForm3::scheduleReplot() {
    replotFrames_->request();
}

bool TForm3::replotPending() const {
    return replotFrames_->pending() || replotWhenShown_;
}

long TForm3::replotsDrawn() const {
    return replotFrames_->framesDrawn();
}

void TForm3::setReplotInterval(int intervalMs) {
    replotFrames_->setInterval(intervalMs);
}

void TForm3::setReplotShareBudget(double share) {
    replotFrames_->setShareBudget(share);
}

int TForm3::replotInterval() const {
    return replotFrames_->effectiveInterval();
}

void TForm3::replotNow() {
    replotFrames_->cancel();
    replotWhenShown_ = false;
    applySampleOrigin();
    view_->applyRanges();
    Chart1->replot();
    noticeStoreTrouble();
}

}  // namespace quor
