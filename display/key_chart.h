#pragma once
// The key bar chart of the main window: one bar per key, red touch-threshold, blue release and
// purple highest-value markers, the two rows of value labels, the name boxes as touch indicators
// and the level boxes of input pins. Repaints are coalesced: a report changes state at once, the
// chart is replotted at most once per display frame.
#include <QString>
#include <qcustomplot.h>

#include <array>
#include <cstdint>
#include <functional>

#include "base/session_state.h"

class QWidget;
class QLabel;
class QLineEdit;
class QTimer;

namespace quor {

class KeyChart {
  public:
    // form is the main window; its widgets are found by their form names. The chart's series
    // (Series1 bars, Series2..Series49 marker lines) are made here, empty.
    KeyChart(QWidget& form, SessionState& state);
    ~KeyChart();
    KeyChart(const KeyChart&) = delete;
    KeyChart& operator=(const KeyChart&) = delete;

    void setUpKeyChart();
    // Red line at 8 x threshold, blue at three quarters of that. A threshold of 0, one that would
    // reach the top of the axis (25 and above) or a key above 15 leaves the markers alone.
    void drawThresholdMarkers(std::uint8_t key, std::int32_t threshold);
    void showKeyValue(int key, std::uint16_t rawValue);
    void showTouchAndPins(std::uint16_t touchMask, std::uint16_t pinLevels);
    void resetKeyBars();
    // A key's name box as touch indicator: green while touched, button face otherwise (also used
    // for the touch masks of R5 chips, which come in reports of their own).
    void showKeyTouched(int key, bool touched);

    // Run for every touched key while automatic thresholds are on (set by the tuning actions).
    std::function<void(int key)> updateAutoThreshold;

    QCustomPlot& chart() { return *chart_; }
    // Series1, the bars.
    QCPBars* bars() const { return bars_; }
    // Series2..Series49 by number; nullptr for any other number.
    QCPGraph* series(int n) const;
    // Marker series of key k (0..15).
    QCPGraph* thresholdSeries(int key) const { return series(2 + key); }
    QCPGraph* releaseSeries(int key) const { return series(18 + key); }
    QCPGraph* highestSeries(int key) const { return series(34 + key); }
    // Value and value mark of bar k as drawn now.
    double barValue(int key) const;
    QString barMark(int key) const;
    static QString keyLabel(int key);

    // Replot coalescing: changes mark the chart dirty; one replot follows within a frame.
    static constexpr int replotIntervalMs = 16;
    bool replotPending() const;
    void replotNow();

    // Form numbers of the value labels of key k.
    static int highestLabelNumber(int key);
    static int currentLabelNumber(int key) { return highestLabelNumber(key) + 1; }

  private:
    void ensureBars();
    void setBar(int key, double value);
    void setMarker(QCPGraph* graph, int key, double y);
    void scheduleReplot();

    QWidget& form_;
    SessionState& state_;
    QCustomPlot* chart_ = nullptr;
    QCPBars* bars_ = nullptr;
    std::array<QCPGraph*, 48> markers_{};  // Series2..Series49
    std::array<QCPItemText*, 16> marks_{};
    std::array<QLabel*, 16> highestLabels_{};
    std::array<QLabel*, 16> currentLabels_{};
    std::array<QWidget*, 16> nameBoxes_{};
    std::array<QLineEdit*, 16> levelBoxes_{};
    QTimer* replotTimer_ = nullptr;
};

}  // namespace quor
