/*
 * Turns presses, moves and releases on the key chart into threshold edits. A left press sets the
 * session's drag flag for the key whose slot holds the pointer; each move puts the dashed preview
 * and its label over the first flagged key; the release clears every flag, then moves that key's
 * red and blue lines, fills its threshold box, stores the threshold and writes the register. The
 * preview items are made here on the key chart's live layer, so showing or hiding them asks the
 * chart for a live-layer frame.
 */
#include "keychart/chart_mouse.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "keychart/key_chart.h"
#include "kit/core/frames.h"
#include "kit/core/text_forms.h"
#include "ui/find_child.h"

namespace quor {
namespace {

constexpr int firstThresholdBox = 18;  // Edit18 + key
constexpr double slotHalfWidth = 0.35;
// Presses at the foot of the bars, where the key name labels sit, are not drags (key 0 excepted).
constexpr double lowestPressHeight = 10;
constexpr double purpleResetHeight = 1;
// Heights beyond any screen: keeps the conversion to an integer defined.
constexpr double heightLimit = 1e9;

// Dashed and orange: it must not be taken for the red line it previews.
const QColor previewColour(255, 128, 0);

// Makes the series a flat segment across the key's slot, from key - 0.35 to key + 0.35, at height
// y; it does not replot, so callers queue a replot after it.
void setMarker(QCPGraph* series, int key, double y) {
    series->data()->clear();
    series->addData(key - slotHalfWidth, y);
    series->addData(key + slotHalfWidth, y);
}

}  // namespace

ChartMouse::ChartMouse(QWidget& mainWindow, SessionState& state, KeyChart& keyChart)
    : state_(state), keyChart_(keyChart) {
    for (int k = 0; k < 16; ++k) {
        thresholdBoxes_[static_cast<std::size_t>(k)] = requireChild<QLineEdit>(
            mainWindow, QStringLiteral("Edit%1").arg(firstThresholdBox + k));
    }
    QCustomPlot* chart = &keyChart_.chart();
    preview_ = new QCPItemLine(chart);
    preview_->setObjectName(QStringLiteral("Chart1DragPreview"));
    preview_->setLayer(keyChart_.liveLayer());
    preview_->setPen(QPen(previewColour, 2, Qt::DashLine));
    preview_->setAntialiased(false);
    preview_->setVisible(false);
    previewLabel_ = new QCPItemText(chart);
    previewLabel_->setObjectName(QStringLiteral("Chart1DragPreviewLabel"));
    previewLabel_->setLayer(keyChart_.liveLayer());
    previewLabel_->setColor(previewColour.darker(150));
    previewLabel_->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    previewLabel_->setPadding(QMargins(2, 0, 2, 3));
    previewLabel_->setClipToAxisRect(false);
    previewLabel_->setVisible(false);
    connect(chart, &QCustomPlot::mousePress, this,
            [this](QMouseEvent* event) { Chart1MouseDown(event->button(), event->position()); });
    connect(chart, &QCustomPlot::mouseRelease, this,
            [this](QMouseEvent* event) { Chart1MouseUp(event->position()); });
    connect(chart, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent* event) { Chart1MouseMove(event->position()); });
}

// Clamps to ±1e9 and then truncates toward zero, so 57.9 gives 57 and -0.4 gives 0; infinities
// become the limit rather than an undefined conversion.
bool ChartMouse::releaseHeight(double y, long long& r) {
    if (std::isnan(y)) return false;
    r = static_cast<long long>(std::clamp(y, -heightLimit, heightLimit));
    return true;
}

void ChartMouse::showPreview(bool shown) {
    // Hiding when already hidden does nothing; showing always requests a frame, since the line and
    // label move with the pointer.
    if (preview_->visible() == shown && !shown) return;
    preview_->setVisible(shown);
    previewLabel_->setVisible(shown);
    keyChart_.liveLayerChanged();
}

void ChartMouse::Chart1MouseMove(QPointF position) {
    int key = -1;
    // Only the lowest-numbered flagged key gets the preview.
    for (int k = 0; k < 16 && key < 0; ++k)
        if (state_.chartDragKey[static_cast<std::size_t>(k)] == 1) key = k;
    long long r = 0;
    // With no dragged key or a NaN height, the preview is hidden.
    if (key < 0 || !releaseHeight(chartValues(position).y(), r)) {
        showPreview(false);
        return;
    }
    const auto height = static_cast<double>(r);
    preview_->start->setCoords(key - slotHalfWidth, height);
    preview_->end->setCoords(key + slotHalfWidth, height);
    previewLabel_->position->setCoords(key, height);
    // The label shows the same clamped threshold the release at this height would write.
    previewLabel_->setText(QString::fromLatin1(hexByteText(thresholdAt(r))));
    showPreview(true);
}

QPointF ChartMouse::chartValues(QPointF position) const {
    const QCustomPlot& chart = keyChart_.chart();
    return {chart.xAxis->pixelToCoord(position.x()), chart.yAxis->pixelToCoord(position.y())};
}

std::uint8_t ChartMouse::thresholdAt(long long r) {
    // One eighth of the height, truncated, then clamped: r = 800 gives 100, r = 2100 gives 262 and
    // so 255, r = -40 gives -5 and so 0.
    const auto threshold = static_cast<long long>(static_cast<double>(r) * 0.125);
    return static_cast<std::uint8_t>(std::clamp<long long>(threshold, 0, 255));
}

void ChartMouse::Chart1MouseDown(Qt::MouseButton button, QPointF position) {
    if (button == Qt::LeftButton) {
        const QPointF at = chartValues(position);
        // Keys 8..15 take a press only when chipCode is 2.
        const int lastKey = state_.chipCode == 2 ? 15 : 7;
        for (int k = 0; k <= lastKey; ++k) {
            const bool inSlot = k - slotHalfWidth < at.x() && at.x() < k + slotHalfWidth;
            // Key 0 takes a press at any height; the other keys need the pointer above 10.
            const bool highEnough = k == 0 || at.y() > lowestPressHeight;
            if (inSlot && highEnough) state_.chartDragKey[static_cast<std::size_t>(k)] = 1;
        }
    } else if (button == Qt::RightButton) {
        // Resets all 16 highest-value markers to height 1 and zeroes the stored highest values;
        // the queued replot shows them.
        for (int k = 0; k < 16; ++k) setMarker(keyChart_.highestSeries(k), k, purpleResetHeight);
        state_.keyMaxValue.fill(0);
        keyChart_.chart().replot(QCustomPlot::rpQueuedReplot);
    }
}

void ChartMouse::Chart1MouseUp(QPointF position) {
    showPreview(false);
    bool moved = false;
    for (int k = 0; k < 16; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (state_.chartDragKey[i] != 1) continue;
        // The flag is cleared before the height check, so a NaN release ends the drag without
        // changing anything.
        state_.chartDragKey[i] = 0;
        long long r = 0;
        if (!releaseHeight(chartValues(position).y(), r)) continue;
        setMarker(keyChart_.thresholdSeries(k), k, static_cast<double>(r));
        // Three quarters in integer steps: r = 130 gives 32 * 3 = 96.
        const long long low = (r / 4) * 3;
        setMarker(keyChart_.releaseSeries(k), k, static_cast<double>(low));
        const std::uint8_t threshold = thresholdAt(r);
        thresholdBoxes_[i]->setText(QString::fromLatin1(hexByteText(threshold)));
        state_.keyThreshold(k) = threshold;
        // Each moved key writes its own register with the clamped threshold, the value its box
        // also shows.
        writeRegister(state_, static_cast<std::uint8_t>(k), threshold);
        moved = true;
    }
    if (moved) keyChart_.chart().replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace quor
