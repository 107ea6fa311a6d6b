#pragma once
// A text item for figures that change many times a second (the value over each key's bar).
// It draws what a QCPItemText draws, but keeps each text's measured box, so that a frame lays
// out the same few digits once instead of twice.
#include <qcustomplot.h>

#include <QHash>

namespace quor {

class ValueMark : public QCPItemText {
  public:
    explicit ValueMark(QCustomPlot* plot) : QCPItemText(plot) {}

  protected:
    void draw(QCPPainter* painter) override;

  private:
    // The text's box as QFontMetrics::boundingRect gives it at the origin, for the painter's
    // device and the item's font.
    QRect textBox(QCPPainter& painter, const QFont& font);

    QHash<QString, QRect> boxes_;
    QFont boxFont_;
    int boxDpiX_ = 0;
    int boxDpiY_ = 0;
};

}  // namespace quor
