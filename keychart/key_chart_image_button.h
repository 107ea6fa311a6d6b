#pragma once
// A small button in the key chart's top-right corner that saves the chart as drawn now to a PNG
// file chosen in a save dialog.
#include <QString>
#include <QToolButton>

#include "base/platform.h"

class QCustomPlot;

namespace quor {

class KeyChart;
class StatusLine;

class KeyChartImageButton : public QToolButton {
    Q_OBJECT
  public:
    KeyChartImageButton(KeyChart& keyChart, Platform& platform);

    // Asks for a file name and writes the image; true when a file was written. The image shows
    // the latest report whole: a frame still pending is drawn first.
    bool saveImage();
    // Where a written image is told, with its path (the main window's status line).
    void setStatusLine(StatusLine* line) { statusLine_ = line; }

    static constexpr const char* defaultName = "keychart.png";
    static constexpr const char* filter = "*.png";

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void placeInCorner();

    KeyChart& keyChart_;
    QCustomPlot& chart_;
    Platform& platform_;
    QString path_;
    StatusLine* statusLine_ = nullptr;
};

}  // namespace quor
