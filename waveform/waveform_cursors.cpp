/*
 * Draws two dashed vertical cursors on the chart and a boxed readout in the top-left corner of the
 * axis rect. setPosition stores whole-sample positions, setShown toggles the items, and update
 * moves the lines and rebuilds the readout. The readout is built from WaveformChannels values,
 * with times when a sample rate is known and sample counts otherwise.
 */
#include "waveform/waveform_cursors.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <cmath>

#include "waveform/core/waveform_view_math.h"

namespace quor {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("WaveformCursors", text);
}

// A sample position as a time, or as a sample number without a rate.
QString timeText(double x, std::optional<double> rate) {
    // With no rate, the position is shown as a rounded sample number.
    if (!rate)
        return translated(QT_TRANSLATE_NOOP("WaveformCursors", "第 %1 点"))
            .arg(static_cast<qint64>(std::llround(x)));
    // Seconds are the position divided by the rate, with one sample period as the resolution; at
    // 1000 per second, x 2500 gives formatSeconds(2.5, 0.001).
    return QStringLiteral("%1 s").arg(QString::fromStdString(formatSeconds(x / *rate, 1 / *rate)));
}

QString spanText(double dx, std::optional<double> rate) {
    if (!rate)
        return translated(QT_TRANSLATE_NOOP("WaveformCursors", "%1 点"))
            .arg(static_cast<qint64>(std::llround(dx)));
    // The span is B minus A, so it is negative when B lies left of A.
    return QStringLiteral("%1 s").arg(QString::fromStdString(formatSeconds(dx / *rate, 1 / *rate)));
}

QString valueText(std::optional<std::uint16_t> value) {
    return value ? QString::number(*value) : QStringLiteral("-");
}

std::optional<std::uint16_t> valueAtPosition(const WaveformChannels& channels, int k, double x) {
    // The position is rounded to the nearest sample number; llround takes halves away from zero,
    // so 12.5 reads sample 13.
    return channels.valueAt(k, std::llround(x));
}

}  // namespace

// Cursor A is red and B green; both lines and the readout start hidden and unselectable. The text
// uses axis-rect ratio coordinates, so it stays in the corner whatever the axis ranges are.
WaveformCursors::WaveformCursors(QCustomPlot& chart) : chart_(chart) {
    const std::array<QColor, 2> colours{QColor(200, 0, 0), QColor(0, 140, 0)};
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto* line = new QCPItemStraightLine(&chart_);
        line->setPen(QPen(colours[i], 1, Qt::DashLine));
        line->setSelectable(false);
        line->setVisible(false);
        lines_[i] = line;
    }
    text_ = new QCPItemText(&chart_);
    text_->position->setType(QCPItemPosition::ptAxisRectRatio);
    text_->position->setCoords(0.01, 0.01);
    text_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setTextAlignment(Qt::AlignLeft);
    text_->setPadding(QMargins(4, 2, 4, 2));
    text_->setBrush(QBrush(QColor(255, 255, 255, 225)));
    text_->setPen(QPen(QColor(160, 160, 160)));
    text_->setSelectable(false);
    text_->setVisible(false);
}

void WaveformCursors::setShown(bool shown) {
    shown_ = shown;
    for (QCPItemStraightLine* line : lines_) line->setVisible(shown);
    text_->setVisible(shown);
}

void WaveformCursors::setPosition(int which, double x) {
    // at() throws for any index other than 0 or 1; placed_ is never cleared here.
    positions_.at(static_cast<std::size_t>(which)) = std::round(x);
    placed_ = true;
}

void WaveformCursors::update(const WaveformChannels& channels, std::optional<double> rate) {
    // While hidden, nothing moves and readout_ keeps its last text.
    if (!shown_) return;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // Two points with the same x define the straight line, so it is vertical across the whole
        // chart.
        lines_[i]->point1->setCoords(positions_[i], 0);
        lines_[i]->point2->setCoords(positions_[i], 1);
    }
    readout_ = readoutText(channels, rate, positions_[0], positions_[1]);
    text_->setText(readout_);
}

QString WaveformCursors::readoutText(const WaveformChannels& channels, std::optional<double> rate,
                                     double a, double b) {
    QStringList lines;
    lines << translated(
                 QT_TRANSLATE_NOOP("WaveformCursors", "光标 A: %1    光标 B: %2    间隔: %3"))
                 .arg(timeText(a, rate), timeText(b, rate), spanText(b - a, rate));
    for (int k = 0; k < WaveformChannels::count; ++k) {
        // Only shown channels get a readout line.
        if (!channels.shown(k)) continue;
        const std::optional<std::uint16_t> va = valueAtPosition(channels, k, a);
        const std::optional<std::uint16_t> vb = valueAtPosition(channels, k, b);
        // The difference is B minus A in int, so it can be negative: A 1200 and B 1150 give -50. A
        // dash shows when either value is missing.
        const QString difference =
            va && vb ? QString::number(static_cast<int>(*vb) - static_cast<int>(*va))
                     : QStringLiteral("-");
        lines << QStringLiteral("%1   A: %2   B: %3   Δ: %4")
                     .arg(WaveformChannels::label(k), valueText(va), valueText(vb), difference);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace quor
