// The strokes of a waveform plottable: each column's span and the links between columns, with
// the pixel-exact shortcuts of the usual pens.
#include <qcustomplot.h>

#include <cmath>

#include "waveform/core/column_cover.h"
#include "waveform/waveform_plottable.h"

namespace quor {

// Whole-pixel strokes of a solid, square-capped pen drawn without scaling: their pixels are known
// exactly, which the shortcuts below rely on.
bool WaveformPlottable::plainStrokes(const QPen& pen, const QPainter* painter, bool snap) {
    return snap && pen.capStyle() == Qt::SquareCap && pen.style() == Qt::SolidLine &&
           pen.brush().style() == Qt::SolidPattern &&
           painter->transform().type() <= QTransform::TxTranslate;
}

// A 2 px stroke with square caps of a whole-pixel vertical segment, drawn without scaling, fills
// exactly the pixels of a 2 px wide rectangle, and filling is far cheaper than stroking.
bool WaveformPlottable::spansAsRects(const QPen& pen, const QPainter* painter, bool snap) {
    return plainStrokes(pen, painter, snap) && !pen.isCosmetic() && pen.widthF() == 2;
}

std::vector<QRect> WaveformPlottable::spanRects(const std::vector<Shape>& shapes,
                                                ColumnCover* cover, bool opaque) const {
    const bool keyHorizontal = mKeyAxis->orientation() == Qt::Horizontal;
    auto rect = [keyHorizontal](int key, int keyWidth, ColumnCover::Rows rows) {
        const int length = rows.bottom - rows.top;
        return keyHorizontal ? QRect(key, rows.top, keyWidth, length)
                             : QRect(rows.top, key, length, keyWidth);
    };
    std::vector<QRect> rects;
    rects.reserve(shapes.size());
    std::vector<ColumnCover::Rows> before;
    std::vector<ColumnCover::Rows> at;
    for (const Shape& s : shapes) {
        if (!s.hasSpan) continue;
        // The stroke of the span at key pixel k covers pixels k - 1 and k, and one row past
        // each end.
        const int k = static_cast<int>(s.spanKey);
        const ColumnCover::Rows rows{static_cast<int>(s.spanLow) - 1,
                                     static_cast<int>(s.spanHigh) + 1};
        if (!cover) {
            rects.push_back(rect(k - 1, 2, rows));
            continue;
        }
        cover->uncovered(k - 1, rows, before);
        cover->uncovered(k, rows, at);
        if (before == at) {
            for (ColumnCover::Rows r : before) rects.push_back(rect(k - 1, 2, r));
        } else if (splitFillPays(rows, before, at)) {
            for (ColumnCover::Rows r : before) rects.push_back(rect(k - 1, 1, r));
            for (ColumnCover::Rows r : at) rects.push_back(rect(k, 1, r));
        } else {
            rects.push_back(rect(k - 1, 2, rows));
        }
        // One line's spans share its colour and are filled in one go, so they may also leave
        // out each other's rows.
        if (opaque) {
            cover->cover(k - 1, rows);
            cover->cover(k, rows);
        }
    }
    return rects;
}

void WaveformPlottable::drawShapes(QCPPainter* painter, const std::vector<Shape>& shapes, bool snap,
                                   const std::vector<QRect>* spans) const {
    const bool keyHorizontal = mKeyAxis->orientation() == Qt::Horizontal;
    auto point = [keyHorizontal](double k, double v) {
        return keyHorizontal ? QPointF(k, v) : QPointF(v, k);
    };
    // Two shortcuts for the usual pens (the 1 px cosmetic one and the window's 2 px one, square
    // caps, drawn without scaling), both pixel-exact: spans of the 2 px one are filled as
    // rectangles, and a link between neighbouring columns whose strokes both reach the link's
    // two ends has all its pixels drawn already.
    const QPen& pen = painter->pen();
    const bool asRects = spansAsRects(pen, painter, snap);
    const bool skipHiddenLinks = asRects || (plainStrokes(pen, painter, snap) && pen.widthF() == 0);
    auto covers = [](const Shape& s, double v) { return s.spanLow <= v && v <= s.spanHigh; };

    QVector<QLineF> lines;
    lines.reserve(static_cast<qsizetype>(2 * shapes.size()));
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        if (i > 0) {
            const Shape& prev = shapes[i - 1];
            const double step = std::abs(s.firstKey - prev.lastKey);
            const bool bothSpans = skipHiddenLinks && prev.hasSpan && s.hasSpan &&
                                   prev.spanLow < prev.spanHigh && s.spanLow < s.spanHigh;
            // Between neighbouring columns: hidden when each stroke reaches the other's end.
            // Within one column (a column of a long recording can hold two groups): hidden when
            // either stroke spans both ends.
            const bool hidden =
                bothSpans &&
                ((step == 1 && covers(s, prev.lastValue) && covers(prev, s.firstValue)) ||
                 (step == 0 && (covers(s, prev.lastValue) || covers(prev, s.firstValue))));
            if (!hidden) {
                lines.append(
                    QLineF(point(prev.lastKey, prev.lastValue), point(s.firstKey, s.firstValue)));
            }
        }
        if (s.hasSpan && !asRects) {
            lines.append(QLineF(point(s.spanKey, s.spanLow), point(s.spanKey, s.spanHigh)));
        }
    }

    if (snap) {
        QVector<QLine> whole;
        whole.reserve(lines.size());
        for (const QLineF& line : lines) whole.append(line.toLine());
        painter->drawLines(whole);
    } else {
        painter->drawLines(lines);
    }
    if (!asRects) return;
    std::vector<QRect> ownRects;
    if (!spans) ownRects = spanRects(shapes, nullptr, false);
    const std::vector<QRect>& rects = spans ? *spans : ownRects;
    if (rects.empty()) return;
    const QPen strokePen = painter->pen();
    painter->setPen(Qt::NoPen);
    painter->setBrush(strokePen.brush());
    painter->drawRects(rects.data(), static_cast<int>(rects.size()));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(strokePen);
}

}  // namespace quor
