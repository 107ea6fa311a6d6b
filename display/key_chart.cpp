/*
 * Ties the key chart to the main window's form and session state, finding the chart widget among
 * the form's children by its form name Chart1 when it is built.
 */
#include "display/key_chart.h"

#include <qcustomplot.h>

#include "ui/find_child.h"

namespace quor {

KeyChart::KeyChart(QWidget& form, SessionState& state)
    : form_(form), state_(state), chart_(requireChild<QCustomPlot>(form, QStringLiteral("Chart1"))) {}

KeyChart::~KeyChart() = default;

void KeyChart::setUpKeyChart() {}
void KeyChart::drawThresholdMarkers(std::uint8_t, std::int32_t) {}
void KeyChart::showKeyValue(int, std::uint16_t) {}
void KeyChart::showTouchAndPins(std::uint16_t, std::uint16_t) {}
void KeyChart::resetKeyBars() {}

}  // namespace quor
