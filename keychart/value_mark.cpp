#include "keychart/value_mark.h"

#include <QFontMetrics>

namespace quor {
namespace {
// Figures of one chart: a few hundred texts at most; past this the cache starts afresh.
constexpr qsizetype mostBoxesKept = 1024;
}  // namespace

QRect ValueMark::textBox(QCPPainter& painter, const QFont& font) {
    const QPaintDevice* device = painter.device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    if (font != boxFont_ || dpiX != boxDpiX_ || dpiY != boxDpiY_) {
        boxes_.clear();
        boxFont_ = font;
        boxDpiX_ = dpiX;
        boxDpiY_ = dpiY;
    }
    auto found = boxes_.constFind(mText);
    if (found != boxes_.constEnd()) return *found;
    if (boxes_.size() >= mostBoxesKept) boxes_.clear();
    const QRect box =
        painter.fontMetrics().boundingRect(0, 0, 0, 0, Qt::TextDontClip | mTextAlignment, mText);
    boxes_.insert(mText, box);
    return box;
}

void ValueMark::draw(QCPPainter* painter) {
    // Boxes, frames and turned text keep the item's own drawing.
    if (!qFuzzyIsNull(mRotation) || mainBrush().style() != Qt::NoBrush ||
        mainPen().style() != Qt::NoPen) {
        QCPItemText::draw(painter);
        return;
    }
    // The item's own arithmetic: the padded box placed by the position alignment around the
    // anchor, the text inside it.
    const QFont font = mainFont();
    painter->setFont(font);
    QRect textRect = textBox(*painter, font);
    const QRect textBoxRect =
        textRect.adjusted(-mPadding.left(), -mPadding.top(), mPadding.right(), mPadding.bottom());
    const QPointF textPos = getTextDrawPoint(QPointF(0, 0), textBoxRect, mPositionAlignment);
    textRect.moveTopLeft(textPos.toPoint() + QPoint(mPadding.left(), mPadding.top()));
    const QTransform before = painter->transform();
    painter->translate(position->pixelPosition());
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(mainColor()));
    painter->drawText(textRect, Qt::TextDontClip | mTextAlignment, mText);
    painter->setTransform(before);
}

}  // namespace quor
