/*
 * Draws one channel and answers QCustomPlot's range queries for it, converting keys through
 * placement_ shifted by origin_. draw first finds the points in view plus one neighbour on each
 * side and sums them up in a ShapeKey. It then takes the shapes and span rectangles the plot's
 * shared ReplotBatch made for an equal key; failing that, it groups the points by column and makes
 * the shapes itself. After stroking the shapes it redraws the segment leaving a restart point in
 * that point's colour. getKeyRange and getValueRange honour the sign domain, and value ranges are
 * read from the series' min/max data.
 */
#include "waveform/waveform_plottable.h"

#include <optional>

#include "waveform/waveform_plottable_batch.h"

namespace quor {

WaveformPlottable::WaveformPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {
    setSelectable(QCP::stNone);
    setAntialiased(false);
    // One batch per plot, found among the plot's children or created there; without a parent plot
    // batch_ stays null and each draw works alone.
    if (mParentPlot) batch_ = ReplotBatch::of(mParentPlot);
}

double WaveformPlottable::keyOf(std::size_t x) const {
    // Point x placed at recording position 1500 with origin 1000 gets key 500; the searches below
    // add the origin back before asking the placement.
    return static_cast<double>(placement_.positionOf(x) - origin_);
}

std::size_t WaveformPlottable::firstAtOrAfter(double key) const {
    return placement_.firstAtOrAfter(key + static_cast<double>(origin_), series_.size());
}

std::size_t WaveformPlottable::firstAfter(double key) const {
    return placement_.firstAfter(key + static_cast<double>(origin_), series_.size());
}

double WaveformPlottable::xAt(double key) const {
    return placement_.xAt(key + static_cast<double>(origin_));
}

double WaveformPlottable::selectTest(const QPointF&, bool, QVariant*) const {
    // A negative distance tells QCustomPlot the plottable is never hit.
    return -1;
}

QCPRange WaveformPlottable::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    foundRange = false;
    const std::size_t n = series_.size();
    // Only sdBoth and sdPositive can yield a range.
    if (n == 0 || inSignDomain == QCP::sdNegative) return {};
    const double upper = keyOf(n - 1);
    double lower = keyOf(0);
    // For sdPositive the lower end moves to the first key strictly above 0: keys -2, -1, 0, 1 give
    // lower 1, and no such key means no range.
    if (inSignDomain == QCP::sdPositive && !(lower > 0)) {
        const std::size_t first = firstAfter(0);
        if (first >= n) return {};
        lower = keyOf(first);
    }
    foundRange = true;
    return QCPRange(lower, upper);
}

QCPRange WaveformPlottable::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                          const QCPRange& inKeyRange) const {
    foundRange = false;
    std::size_t first = 0;
    std::size_t last = series_.size();
    // The default range means all points; otherwise [first, last) covers the points whose keys
    // fall inside it.
    if (inKeyRange != QCPRange()) {
        first = firstAtOrAfter(inKeyRange.lower);
        last = firstAfter(inKeyRange.upper);
    }
    const std::optional<ValueRange> r = series_.range(first, last);
    // Values are never negative.
    if (!r || inSignDomain == QCP::sdNegative) return {};
    std::uint16_t lower = r->min;
    // Values are unsigned, so sdPositive only needs the smallest nonzero value; all zeros give no
    // range. Extra values at key 0 belong to point 0 and count only when the range starts there.
    if (inSignDomain == QCP::sdPositive && lower == 0) {
        if (r->max == 0) return {};
        // Only logarithmic axes ask this; a plain scan is good enough there.
        lower = r->max;
        auto consider = [&lower](std::uint16_t v) {
            if (v > 0 && v < lower) lower = v;
        };
        for (std::size_t x = first; x < last; ++x) consider(series_.at(x));
        if (first == 0) {
            for (std::uint16_t v : series_.extraAtZero()) consider(v);
        }
    }
    foundRange = true;
    return QCPRange(lower, r->max);
}

bool WaveformPlottable::pointsToDraw(std::size_t& begin, std::size_t& end) const {
    const QCPAxis* keyAxis = mKeyAxis.data();
    // Nothing is drawn without both axes, any point, a positive key range and a visible pen.
    if (!keyAxis || !mValueAxis || series_.empty() || keyAxis->range().size() <= 0) return false;
    if (mPen.style() == Qt::NoPen || mPen.color().alpha() == 0) return false;

    // The points a line graph draws: those in view plus one neighbour on each side.
    const std::size_t n = series_.size();
    begin = firstAtOrAfter(keyAxis->range().lower);
    end = firstAfter(keyAxis->range().upper);
    // With keys equal to indices 0 to 99 and a view of 10.5 to 20.5, begin 11 and end 21 widen to
    // [10, 22), so segments entering and leaving the view are drawn.
    if (begin > 0) --begin;
    if (end < n) ++end;
    return begin < end;
}

// What applyDefaultAntialiasingHint will set.
bool WaveformPlottable::drawsAntialiased() const {
    // The plot's not-antialiased flag wins over its antialiased flag, and either wins over the
    // plottable's own setting.
    if (mParentPlot && mParentPlot->notAntialiasedElements().testFlag(QCP::aePlottables)) {
        return false;
    }
    if (mParentPlot && mParentPlot->antialiasedElements().testFlag(QCP::aePlottables)) return true;
    return mAntialiased;
}

bool WaveformPlottable::shapeKey(bool vectorized, ShapeKey& key) const {
    if (!pointsToDraw(key.begin, key.end)) return false;
    key.keyAxis = mKeyAxis.data();
    key.valueAxis = mValueAxis.data();
    // Because the key holds the point count, a batch entry made for a different count never
    // matches.
    key.pointCount = series_.pointCount();
    // Whole pixels give the aliased look of a line through every point; exact coordinates serve
    // antialiased and vector output.
    key.snap = !drawsAntialiased() && !vectorized;
    return true;
}

void WaveformPlottable::draw(QCPPainter* painter) {
    const bool vectorized = painter->modes().testFlag(QCPPainter::pmVectorized);
    ShapeKey key;
    if (!shapeKey(vectorized, key)) return;
    // After the hint is applied, snap is taken from the painter itself; if it differs from what
    // shapeKey predicted, the keys differ and take falls back.
    applyDefaultAntialiasingHint(painter);
    key.snap = !painter->antialiasing() && !vectorized;

    std::vector<Shape> shapes;
    std::optional<std::vector<QRect>> spans;
    // take fails outside a replot, for a line the batch did not prepare, or on a key mismatch; the
    // local shapes then have no precomputed spans.
    if (!batch_ || !batch_->take(this, key, vectorized, painter, shapes, spans)) {
        shapes = makeShapes(groupByColumn(key.begin, key.end), key.snap);
    }

    const QPen pen = drawPen(vectorized);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // With no span rectangles given, drawShapes works from the shapes alone.
    drawShapes(painter, shapes, key.snap, spans ? &*spans : nullptr);
    drawRestartSegment(painter, pen, key.begin, key.snap);
}

QPen WaveformPlottable::drawPen(bool vectorized) const {
    QPen pen = mPen;
    // As QCustomPlot's graphs do: a 1 px pen drawn cosmetic looks the same and is much faster.
    if (!vectorized && qFuzzyCompare(pen.widthF(), 1.0)) pen.setWidth(0);
    return pen;
}

// The restart point's colour marks the segment that leaves it.
void WaveformPlottable::drawRestartSegment(QCPPainter* painter, QPen pen, std::size_t begin,
                                           bool snap) const {
    const std::optional<ChannelSeries::Rgb> firstColour = series_.firstPointColour();
    // Only when point 0 is in the drawn range, has a restart colour, and has a point after it.
    if (!firstColour || begin != 0 || series_.pointCount() < 2) return;
    const bool viaExtra = !series_.extraAtZero().empty();
    // Extra values at key 0 make the segment vertical at the first key; otherwise it runs to point
    // 1.
    const std::uint16_t next = viaExtra ? series_.extraAtZero().front() : series_.at(1);
    const QPointF from = coordsToPixels(keyOf(0), series_.at(0));
    const QPointF to = coordsToPixels(keyOf(viaExtra ? 0 : 1), next);
    QLineF segment(from, to);
    // Rounding to whole pixels keeps the segment on the same pixels as the snapped column strokes.
    if (snap) segment = QLineF(segment.toLine());
    // pen is a copy, so the colour change affects only this segment.
    pen.setColor(QColor::fromRgb(static_cast<QRgb>(*firstColour)));
    painter->setPen(pen);
    painter->drawLine(segment);
}

void WaveformPlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    // The icon stroke sits 1 px below the rect's centre and runs 5 px past its right edge.
    painter->drawLine(
        QLineF(rect.left(), rect.center().y() + 1, rect.right() + 5, rect.center().y() + 1));
}

}  // namespace quor
