#pragma once
// The key bar chart of the main window: one bar per key, red touch-threshold, blue release and
// purple highest-value markers, the two rows of value labels, the name boxes as touch indicators
// and the level boxes of input pins. Repaints are coalesced: a report changes state at once, the
// chart is replotted at most once per display frame.
#include <QObject>
#include <cstdint>
#include <functional>

#include "app/session_state.h"

class QWidget;
class QCustomPlot;

namespace quor {

class KeyChart {
public:
    // form is the main window; its widgets are found by their form names.
    KeyChart(QWidget& form, SessionState& state);
    ~KeyChart();

    void setUpKeyChart();
    void drawThresholdMarkers(std::uint8_t key, std::int32_t threshold);
    void showKeyValue(int key, std::uint16_t rawValue);
    void showTouchAndPins(std::uint16_t touchMask, std::uint16_t pinLevels);
    void resetKeyBars();

    // Run for every touched key while automatic thresholds are on (set by the tuning actions).
    std::function<void(int key)> updateAutoThreshold;

    QCustomPlot& chart() { return *chart_; }

private:
    QWidget& form_;
    SessionState& state_;
    QCustomPlot* chart_ = nullptr;
};

}  // namespace quor
