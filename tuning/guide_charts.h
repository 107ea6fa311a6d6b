#pragma once
// The tuning guide's two result charts, drawn from a pass's analysis: the SNR of every key as a
// bar with the minimum as a line, and the coupling of keys as a heat map (the pressed key across,
// the responding key up, the fraction of the pressed key's signal in each cell).
#include "tuning/core/touch_pass.h"

class QCustomPlot;
class QWidget;

namespace quor {

// Empty charts, named GuideSnrChart and GuideCouplingMap.
QCustomPlot* makeSnrChart(QWidget* parent);
QCustomPlot* makeCouplingMap(QWidget* parent);

// Redraws a chart made above for a result (replacing what it showed). A key without an SNR has
// no bar; a key never pressed has an empty column in the map.
void showSnr(QCustomPlot& chart, const TouchPassResult& result, double minSnr = defaultMinSnr);
void showCoupling(QCustomPlot& map, const TouchPassResult& result);

}  // namespace quor
