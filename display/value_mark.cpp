#include "display/value_mark.h"

#include <QFontMetrics>

namespace quor {
namespace {
// Figures of one chart: a few hundred texts at most; past this the cache starts afresh.
constexpr qsizetype mostTextsKept = 1024;
}  // namespace

const ValueMark::Laid& ValueMark::laid(QCPPainter& painter, const QFont& font) {
    if (font != laidFont_) {
        laid_.clear();
        laidFont_ = font;
    }
    auto found = laid_.constFind(mText);
    if (found != laid_.constEnd()) return *found;
    if (laid_.size() >= mostTextsKept) laid_.clear();
    Laid entry;
    entry.box = QFontMetrics(font, painter.device())
                    .boundingRect(0, 0, 0, 0, Qt::TextDontClip | mTextAlignment, mText);
    entry.glyphs.setText(mText);
    entry.glyphs.setTextFormat(Qt::PlainText);
    entry.glyphs.setPerformanceHint(QStaticText::AggressiveCaching);
    entry.glyphs.prepare(QTransform(), font);
    return *laid_.insert(mText, entry);
}

void ValueMark::draw(QCPPainter* painter) {
    // Boxes, frames and turned text keep the item's own drawing.
    const bool plain = qFuzzyIsNull(mRotation) && mainBrush().style() == Qt::NoBrush &&
                       mainPen().style() == Qt::NoPen && !mText.contains(QLatin1Char('\n'));
    if (!plain) {
        QCPItemText::draw(painter);
        return;
    }
    const QFont font = mainFont();
    const Laid& text = laid(*painter, font);
    // The same box arithmetic as the item's: the padded box is placed by the position
    // alignment, and the text centred in its own box.
    QRect textRect = text.box;
    const QRect textBoxRect =
        textRect.adjusted(-mPadding.left(), -mPadding.top(), mPadding.right(), mPadding.bottom());
    const QPointF textPos = getTextDrawPoint(QPointF(0, 0), textBoxRect, mPositionAlignment);
    textRect.moveTopLeft(textPos.toPoint() + QPoint(mPadding.left(), mPadding.top()));
    const QPointF anchor = position->pixelPosition();
    const double inset = (textRect.width() - text.glyphs.size().width()) / 2;
    painter->setFont(font);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(mainColor()));
    painter->drawStaticText(anchor + QPointF(textRect.left() + inset, textRect.top()), text.glyphs);
}

}  // namespace quor
