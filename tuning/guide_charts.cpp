/*
 * Builds and refreshes the tuning guide's two charts from a TouchPassResult: a bar chart of each
 * key's SNR with a dashed line at the minimum, and a heat map of coupling, pressed key across and
 * responding key up. The make functions create a chart once, label it and draw it from an empty
 * result. The show functions clear plottables and items and redraw everything, so they can be
 * called on each new result. Both put key k at position k, with ticks named by channelName and
 * axes from -0.5 to keys - 0.5. The coupling map finds its color scale in layout cell (0, 1),
 * where makeCouplingMap puts it.
 */
#include "tuning/guide_charts.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quor {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("TuningGuideWindow", text);
}

// One tick per key at its index, labelled with its channel name; an empty result gives no ticks.
QSharedPointer<QCPAxisTickerText> keyTicker(const TouchPassResult& result) {
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (const KeyTuning& key : result.keys)
        ticker->addTick(key.key, QString::fromStdString(channelName(key.key)));
    return ticker;
}

QCustomPlot* makeChart(QWidget* parent, const char* name) {
    auto* chart = new QCustomPlot(parent);
    chart->setObjectName(QString::fromLatin1(name));
    chart->setMinimumSize(320, 240);
    return chart;
}

// Half a unit past the last key, never below 0.5, so an empty result still gives a range; 4 keys
// give 3.5.
double keyRangeEnd(const TouchPassResult& result) {
    return static_cast<double>(std::max<std::size_t>(result.keys.size(), 1)) - 0.5;
}

}  // namespace

QCustomPlot* makeSnrChart(QWidget* parent) {
    QCustomPlot* chart = makeChart(parent, "GuideSnrChart");
    chart->xAxis->setLabel(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "按键")));
    chart->yAxis->setLabel(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "信噪比")));
    // Drawn at once from an empty result, so the axes and the minimum line show before any pass.
    showSnr(*chart, TouchPassResult{});
    return chart;
}

// Keys without an SNR (never pressed, or no noise) get no bar, leaving a gap at their index.
void showSnr(QCustomPlot& chart, const TouchPassResult& result, double minSnr) {
    chart.clearPlottables();
    chart.clearItems();
    auto* bars = new QCPBars(chart.xAxis, chart.yAxis);
    bars->setWidth(0.6);
    bars->setPen(Qt::NoPen);
    bars->setBrush(QColor(40, 110, 200));
    // Starting at the minimum keeps the line in view when every bar is below it; the y axis runs
    // 10% past the higher of the two.
    double top = minSnr;
    for (const KeyTuning& key : result.keys) {
        if (!key.snr) continue;
        bars->addData(key.key, *key.snr);
        top = std::max(top, *key.snr);
    }
    // A straight line item runs without end through its two points, so (0, min) and (1, min) draw
    // it across the whole plot.
    auto* line = new QCPItemStraightLine(&chart);
    line->point1->setCoords(0, minSnr);
    line->point2->setCoords(1, minSnr);
    line->setPen(QPen(QColor(200, 0, 0), 1.5, Qt::DashLine));
    auto* label = new QCPItemText(&chart);
    label->position->setType(QCPItemPosition::ptPlotCoords);
    label->position->setCoords(keyRangeEnd(result), minSnr);
    // Anchored by its bottom-right corner at the key axis's right end, so the text sits just above
    // the line at the right edge.
    label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    label->setColor(QColor(200, 0, 0));
    label->setText(
        translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "最低 %1")).arg(QString::number(minSnr)));

    chart.xAxis->setTicker(keyTicker(result));
    chart.xAxis->setRange(-0.5, keyRangeEnd(result));
    chart.yAxis->setRange(0, top * 1.1);
    chart.replot();
}

QCustomPlot* makeCouplingMap(QWidget* parent) {
    QCustomPlot* map = makeChart(parent, "GuideCouplingMap");
    map->xAxis->setLabel(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "按下的按键")));
    map->yAxis->setLabel(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "响应的按键")));
    auto* scale = new QCPColorScale(map);
    scale->setObjectName(QStringLiteral("GuideCouplingScale"));
    scale->setLabel(translated(QT_TRANSLATE_NOOP("TuningGuideWindow", "耦合")));
    // The margin group lines the scale's top and bottom up with the plot's.
    map->plotLayout()->addElement(0, 1, scale);
    auto* margins = new QCPMarginGroup(map);
    map->axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
    scale->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
    showCoupling(*map, TouchPassResult{});
    return map;
}

void showCoupling(QCustomPlot& map, const TouchPassResult& result) {
    map.clearPlottables();
    map.clearItems();
    // qobject_cast gives null if that cell holds something else, and the map is then drawn without
    // a scale.
    auto* scale = qobject_cast<QCPColorScale*>(map.plotLayout()->element(0, 1));
    const int n = static_cast<int>(result.keys.size());
    auto* cells = new QCPColorMap(map.xAxis, map.yAxis);
    // At least one cell, so an empty result still makes a map; the range 0..n-1 puts cell centres
    // on integer keys, matching the ticks.
    cells->data()->setSize(std::max(n, 1), std::max(n, 1));
    cells->data()->setRange(QCPRange(0, std::max(n - 1, 0)), QCPRange(0, std::max(n - 1, 0)));
    const double none = std::numeric_limits<double>::quiet_NaN();
    // A key against itself is its own signal, not coupling; a key never pressed has no row.
    auto shown = [&result](std::size_t p, std::size_t r) {
        return result.keys[p].presses > 0 && p != r && p < result.coupling.size() &&
               r < result.coupling[p].size();
    };
    double highest = 0;
    for (std::size_t p = 0; p < result.keys.size(); ++p)
        for (std::size_t r = 0; r < result.keys.size(); ++r)
            if (shown(p, r)) highest = std::max(highest, result.coupling[p][r]);
    // At least 0.05, so a few hundredths do not fill the whole scale: highest 0.02 gives top 0.05.
    const double top = std::max(highest, 0.05);
    QFont font = map.font();
    font.setPointSizeF(n > 8 ? 5.5 : 7.5);
    for (int pressed = 0; pressed < n; ++pressed) {
        for (int responding = 0; responding < n; ++responding) {
            const auto p = static_cast<std::size_t>(pressed);
            const auto r = static_cast<std::size_t>(responding);
            const double value = shown(p, r) ? result.coupling[p][r] : none;
            cells->data()->setCell(pressed, responding, value);
            // Values under 0.005 get no figure, as at two decimals they would read 0.00.
            if (std::isnan(value) || value < 0.005) continue;
            auto* text = new QCPItemText(&map);
            text->position->setCoords(pressed, responding);
            text->setText(QString::number(value, 'f', 2));
            text->setFont(font);
            // The dark end of the scale needs light figures.
            text->setColor(value < top * 0.6 ? QColor(Qt::white) : QColor(Qt::black));
        }
    }
    QCPColorGradient gradient(QCPColorGradient::gpThermal);
    // Cells left NaN, a key against itself or a key never pressed, are transparent.
    gradient.setNanHandling(QCPColorGradient::nhTransparent);
    cells->setGradient(gradient);
    cells->setDataRange(QCPRange(0, top));
    // No interpolation, so each key pair is a solid block.
    cells->setInterpolate(false);
    if (scale != nullptr) {
        // The scale hands its own range to the map it is given: set the range after.
        cells->setColorScale(scale);
        scale->setGradient(gradient);
        scale->setDataRange(QCPRange(0, top));
    }
    map.xAxis->setTicker(keyTicker(result));
    map.yAxis->setTicker(keyTicker(result));
    map.xAxis->setRange(-0.5, keyRangeEnd(result));
    map.yAxis->setRange(-0.5, keyRangeEnd(result));
    map.replot();
}

}  // namespace quor
