#pragma once
// A chart whose top layer changes many times a second while everything below it stays put (the
// key chart: bars and markers over axes and grid).
//
// QCustomPlot paints a frame by filling the background and blending every layer picture over it,
// and redraws a changed layer by clearing and refilling a picture of the whole chart. Here the
// background and all pictures but the top one are merged once, after each full replot, into an
// opaque picture. A frame (showTopLayer) copies that picture to the screen and draws the top
// layer's few shapes straight over it. What is shown is the same; the pixel work per frame is a
// copy of the chart instead of five passes over it.
#include <qcustomplot.h>

#include <QPixmap>

namespace quor {

class LiveLayerPlot : public QCustomPlot {
  public:
    explicit LiveLayerPlot(QWidget* parent = nullptr);

    // Shows the top layer as it is now. Needs the top layer buffered (so that it is not part of
    // the merged picture) and an opaque background; otherwise it replots that layer as usual.
    void showTopLayer();
    // The same when the top layer changed only within region.
    void showTopLayer(const QRegion& region);
    // Frames painted from the merged picture, and merges made (tests, benchmarks).
    long directPaints() const { return directPaints_; }
    long merges() const { return merges_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool canPaintDirectly() const;
    void mergeLowerPictures();

    QPixmap lower_;
    bool lowerStale_ = true;
    long directPaints_ = 0;
    long merges_ = 0;
};

}  // namespace quor
