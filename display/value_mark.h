#pragma once
// A text item for figures that change many times a second (the value over each key's bar).
// It draws what a QCPItemText draws, but keeps each text's measured box and laid-out glyphs, so
// that a frame does not measure and shape the same few digits again.
#include <qcustomplot.h>

#include <QHash>
#include <QStaticText>

namespace quor {

class ValueMark : public QCPItemText {
  public:
    explicit ValueMark(QCustomPlot* plot) : QCPItemText(plot) {}

  protected:
    void draw(QCPPainter* painter) override;

  private:
    struct Laid {
        QStaticText glyphs;
        QRect box;  // as QFontMetrics::boundingRect gives it, at the origin
    };
    const Laid& laid(QCPPainter& painter, const QFont& font);

    QHash<QString, Laid> laid_;
    QFont laidFont_;
};

}  // namespace quor
