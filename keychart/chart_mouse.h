#pragma once
// The key chart as an input device. A left press inside a key's bar slot starts a drag of that
// key's touch threshold; the release sets the threshold at the release height: the red line goes
// there, the blue line to three quarters of it, the threshold box shows the new value and the
// threshold register is written. A right press resets the highest-value markers and values.
//
// While a drag lasts, a dashed preview line follows the pointer across the dragged key's slot,
// labelled with the threshold the release there would give; the release puts the red line at
// that height and hides the preview.
//
// A release far below the axis or far above its top would give a threshold outside the 8-bit
// register (below 0 or above 255). The threshold is then clamped to 0 or 255, so a drag that
// ends just under the chart gives the lowest threshold rather than a wrapped-around 255; the red
// and blue lines still go where the mouse was.
#include <QObject>
#include <QPointF>
#include <array>
#include <cstdint>

#include "base/session_state.h"

class QCPItemLine;
class QCPItemText;
class QLineEdit;
class QMouseEvent;
class QWidget;

namespace quor {

class KeyChart;

class ChartMouse : public QObject {
    Q_OBJECT
  public:
    // mainWindow holds the threshold boxes Edit18..Edit33; the chart is the key chart's.
    ChartMouse(QWidget& mainWindow, SessionState& state, KeyChart& keyChart);

    // Positions are in the chart widget's pixels.
    void Chart1MouseDown(Qt::MouseButton button, QPointF position);
    void Chart1MouseUp(QPointF position);
    void Chart1MouseMove(QPointF position);

    QCPItemLine* dragPreview() const { return preview_; }
    QCPItemText* dragPreviewLabel() const { return previewLabel_; }

    // Threshold (register value) of a release at height r, clamped to the register's range.
    static std::uint8_t thresholdAt(long long r);

  private:
    QPointF chartValues(QPointF position) const;
    void showPreview(bool shown);

    // The height r a release at chart value y gives; false when y is no number.
    static bool releaseHeight(double y, long long& r);

    SessionState& state_;
    KeyChart& keyChart_;
    std::array<QLineEdit*, 16> thresholdBoxes_{};
    QCPItemLine* preview_ = nullptr;
    QCPItemText* previewLabel_ = nullptr;
};

}  // namespace quor
