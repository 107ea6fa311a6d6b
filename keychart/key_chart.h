#pragma once
// The key bar chart of the main window: one bar per key, red touch-threshold, blue release and
// purple highest-value markers, the two rows of value labels, the name boxes as touch indicators
// and the level boxes of input pins.
//
// A report changes state, label texts and colours at once; the picture follows at the display
// rate. Bars, markers, value marks and notes sit on a layer of their own, so a frame redraws only
// that layer while axes and grid stay cached; a frame with nothing visibly changed is skipped, and
// a value label is repainted once per frame however often its text changed in between.
#include <qcustomplot.h>

#include <QRegion>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/session_state.h"

class QWidget;
class QLineEdit;

namespace quor {

class KeyChartNotes;
class ReplotCoalescer;
class TouchIndicators;
class ValueLabels;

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

    // While held (a run of reports is being applied), value labels and bar marks keep their
    // figures and take the text of the latest one with the next frame: text costs per frame,
    // not per report. Reports applied one by one outside a run show their texts at once.
    void holdTexts(bool held);

    // Replot coalescing: changes mark the chart dirty; one frame follows within a frame interval.
    bool replotPending() const;
    // Replots the whole chart and repaints the value labels now (tests, benchmarks).
    void replotNow();
    // Draws the frame that is waiting, if any, now: texts owed to the latest report included.
    void drawPendingFrame();

    // Places the plot area so that the bar slots stand under the value figures: figureCentres
    // are the horizontal centres of key 0..15's figures in the chart's pixels. The figures are
    // spaced by their own rule, not evenly; the slots follow the straight line that fits them
    // best. Only the left and right margins are set; top and bottom stay automatic.
    void alignKeySlots(const std::array<double, 16>& figureCentres);

    // How frames are drawn. changedLayer is the normal way; wholeChart replots the whole chart
    // every frame at up to 60 frames a second and repaints labels per report, as the first
    // version did: benchmarks measure against it.
    enum class Redraw { changedLayer, wholeChart };
    void setRedraw(Redraw redraw);
    Redraw redraw() const { return redraw_; }
    // Frames that redrew the chart since start.
    long chartFrames() const { return chartFrames_; }

    // The layer of bars, markers, marks and notes; redrawn alone each frame.
    QCPLayer* liveLayer() const { return liveLayer_; }
    // Something drawn on the live layer changed (notes drawn by others use it too).
    void liveLayerChanged();
    // Full name-box texts on the key axis, the waveform-stream note.
    KeyChartNotes& notes() { return *notes_; }

    // Form numbers of the value labels of key k.
    static int highestLabelNumber(int key);
    static int currentLabelNumber(int key) { return highestLabelNumber(key) + 1; }

  private:
    void ensureBars();
    void setBar(int key, double value);
    void setMarker(QCPGraph* graph, int key, double y);
    void writeMark(int key);
    void writeOwedTexts();
    void keyBandChanged(int key, double a, double b, bool withMark);
    QRegion takeBands();
    void drawFrame();

    QWidget& form_;
    SessionState& state_;
    QCustomPlot* chart_ = nullptr;
    QCPBars* bars_ = nullptr;
    std::array<QCPGraph*, 48> markers_{};  // Series2..Series49
    std::array<QCPItemText*, 16> marks_{};
    std::unique_ptr<TouchIndicators> touchIndicators_;
    std::array<QLineEdit*, 16> levelBoxes_{};
    QCPLayer* liveLayer_ = nullptr;
    ReplotCoalescer* frames_ = nullptr;
    KeyChartNotes* notes_ = nullptr;
    Redraw redraw_ = Redraw::changedLayer;
    bool chartDirty_ = false;
    // What the next frame paints again: the whole live layer, or the bands of changed keys
    // (the values each key went through since the last frame).
    bool wholeLayerDirty_ = false;
    struct KeyBand {
        double low = 1e300;
        double high = -1e300;
        bool withMark = false;
    };
    std::array<KeyBand, 16> bands_{};
    long chartFrames_ = 0;
    std::unique_ptr<ValueLabels> figures_;
    // While held, marks over the bars owe their texts to the next frame (by key).
    bool textsHeld_ = false;
    std::uint16_t marksOwed_ = 0;
};

}  // namespace quor
