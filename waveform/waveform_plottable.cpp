#include "waveform/waveform_plottable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>

namespace quor {

namespace {

// Far-off neighbours of a zoomed view stay representable as whole pixels.
constexpr double pixelLimit = 1 << 29;

int wholePixel(double p) {
    return qRound(std::clamp(p, -pixelLimit, pixelLimit));
}

}  // namespace

// One per plot, shared by its waveform plottables. Between the plot's beforeReplot and
// afterReplot (when no data can change) the first waveform draw works out the shapes of all of
// them; each draw then takes its own. Outside a replot (export, a single layer's replot) every
// plottable works out its own shapes.
class WaveformPlottable::ReplotBatch : public QObject {
  public:
    explicit ReplotBatch(QCustomPlot* plot) : QObject(plot), plot_(plot) {
        connect(plot, &QCustomPlot::beforeReplot, this, [this] {
            inReplot_ = true;
            prepared_ = false;
            entries_.clear();
        });
        connect(plot, &QCustomPlot::afterReplot, this, [this] {
            inReplot_ = false;
            entries_.clear();
        });
    }

    static ReplotBatch* of(QCustomPlot* plot) {
        for (QObject* child : plot->children()) {
            if (auto* batch = dynamic_cast<ReplotBatch*>(child)) return batch;
        }
        return new ReplotBatch(plot);
    }

    // Moves the shapes prepared for `line` into `shapes`, and its span rectangles, when they
    // were worked out, into `spans`; false when there are none for `key`.
    bool take(const WaveformPlottable* line, const ShapeKey& key, bool vectorized,
              const QPainter* painter, std::vector<Shape>& shapes,
              std::optional<std::vector<QRect>>& spans) {
        if (!inReplot_) return false;
        if (!prepared_) {
            prepared_ = true;
            prepare(vectorized);
            leaveOutCoveredSpans(painter);
        }
        for (Entry& entry : entries_) {
            if (entry.line != line) continue;
            entry.line = nullptr;
            if (!(entry.key == key)) return false;
            shapes = std::move(entry.shapes);
            spans = std::move(entry.spans);
            return true;
        }
        return false;
    }

  private:
    struct Entry {
        const WaveformPlottable* line = nullptr;
        ShapeKey key;
        const std::vector<Group>* groups = nullptr;
        std::vector<Shape> shapes;
        std::optional<std::vector<QRect>> spans;
    };

    void prepare(bool vectorized) {
        // Lines of equal length on one key axis have the same columns.
        std::map<std::tuple<const QCPAxis*, std::size_t, std::size_t>, std::vector<Group>> columns;
        for (int i = 0; i < plot_->plottableCount(); ++i) {
            const auto* line = qobject_cast<const WaveformPlottable*>(plot_->plottable(i));
            Entry entry;
            if (!line || !line->realVisibility() || !line->shapeKey(vectorized, entry.key)) {
                continue;
            }
            const ShapeKey& key = entry.key;
            auto [it, added] = columns.try_emplace({key.keyAxis, key.begin, key.end});
            if (added) it->second = line->groupByColumn(key.begin, key.end);
            entry.line = line;
            entry.groups = &it->second;
            entries_.push_back(std::move(entry));
        }
        auto work = [this](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                Entry& entry = entries_[i];
                entry.shapes = entry.line->makeShapes(*entry.groups, entry.key.snap);
            }
        };
        const std::size_t count = entries_.size();
        const std::size_t half = count / 2;
        std::thread helper;
        static const unsigned cores = std::thread::hardware_concurrency();
        if (count >= 2 && cores >= 2) {
            try {
                helper = std::thread(work, half, count);
            } catch (const std::system_error&) {
            }
        }
        // The helper must be joined before anything leaves this scope, a throw included.
        struct Join {
            std::thread& thread;
            ~Join() {
                if (thread.joinable()) thread.join();
            }
        } join{helper};
        work(0, helper.joinable() ? half : count);
    }

    // Lines on one layer and the same axes are drawn one after the other, in the layer's order,
    // with the same painter and clip. Going from the last drawn back, each line's spans lose the
    // rows that an opaque line after it fills anyway; what ends up on screen is unchanged.
    void leaveOutCoveredSpans(const QPainter* painter) {
        if (painter->compositionMode() != QPainter::CompositionMode_SourceOver) return;
        struct Drawn {
            Entry* entry;
            const QCPLayer* layer;
            int order;
        };
        std::vector<Drawn> drawn;
        for (Entry& entry : entries_) {
            if (!spansAsRects(entry.line->drawPen(false), painter, entry.key.snap)) continue;
            const QCPLayer* layer = entry.line->layer();
            if (!layer) continue;
            const QList<QCPLayerable*> children = layer->children();
            const auto at = std::find(children.begin(), children.end(), entry.line);
            drawn.push_back(Drawn{&entry, layer, static_cast<int>(at - children.begin())});
        }
        // Back to front within each layer and pair of axes.
        auto sameStack = [](const Drawn& a, const Drawn& b) {
            return a.layer == b.layer && a.entry->key.keyAxis == b.entry->key.keyAxis &&
                   a.entry->key.valueAxis == b.entry->key.valueAxis;
        };
        std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
            return std::tie(a.layer, a.entry->key.keyAxis, a.entry->key.valueAxis, b.order) <
                   std::tie(b.layer, b.entry->key.keyAxis, b.entry->key.valueAxis, a.order);
        });
        for (std::size_t first = 0; first < drawn.size();) {
            std::size_t last = first + 1;
            while (last < drawn.size() && sameStack(drawn[first], drawn[last])) ++last;
            const QCPAxis* keyAxis = drawn[first].entry->key.keyAxis;
            // The axis rect clips the lines: columns outside it need no cover.
            const QRect area = keyAxis->axisRect()->rect();
            // Keeping the cover costs more than it saves unless the spans hold more pixels than
            // the area has.
            double rows = 0;
            for (std::size_t i = first; i < last; ++i) {
                for (const Shape& s : drawn[i].entry->shapes) {
                    if (s.hasSpan) rows += s.spanHigh - s.spanLow + 2;
                }
            }
            if (2 * rows < double(area.width()) * area.height()) {
                first = last;
                continue;
            }
            ColumnCover cover = keyAxis->orientation() == Qt::Horizontal
                                    ? ColumnCover(area.left() - 2, area.width() + 4)
                                    : ColumnCover(area.top() - 2, area.height() + 4);
            for (std::size_t i = first; i < last; ++i) {
                Entry& entry = *drawn[i].entry;
                const bool opaque = entry.line->mPen.color().alpha() == 255;
                entry.spans = entry.line->spanRects(entry.shapes, &cover, opaque);
            }
            first = last;
        }
    }

    QCustomPlot* plot_;
    bool inReplot_ = false;
    bool prepared_ = false;
    std::vector<Entry> entries_;
};

WaveformPlottable::WaveformPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {
    setSelectable(QCP::stNone);
    setAntialiased(false);
    if (mParentPlot) batch_ = ReplotBatch::of(mParentPlot);
}

double WaveformPlottable::keyOf(std::size_t x) const {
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
    return -1;
}

QCPRange WaveformPlottable::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    foundRange = false;
    const std::size_t n = series_.size();
    if (n == 0 || inSignDomain == QCP::sdNegative) return {};
    const double upper = keyOf(n - 1);
    double lower = keyOf(0);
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
    if (inKeyRange != QCPRange()) {
        first = firstAtOrAfter(inKeyRange.lower);
        last = firstAfter(inKeyRange.upper);
    }
    const std::optional<ValueRange> r = series_.range(first, last);
    // Values are never negative.
    if (!r || inSignDomain == QCP::sdNegative) return {};
    std::uint16_t lower = r->min;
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
    if (!keyAxis || !mValueAxis || series_.empty() || keyAxis->range().size() <= 0) return false;
    if (mPen.style() == Qt::NoPen || mPen.color().alpha() == 0) return false;

    // The points a line graph draws: those in view plus one neighbour on each side.
    const std::size_t n = series_.size();
    begin = firstAtOrAfter(keyAxis->range().lower);
    end = firstAfter(keyAxis->range().upper);
    if (begin > 0) --begin;
    if (end < n) ++end;
    return begin < end;
}

// What applyDefaultAntialiasingHint will set.
bool WaveformPlottable::drawsAntialiased() const {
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
    applyDefaultAntialiasingHint(painter);
    key.snap = !painter->antialiasing() && !vectorized;

    std::vector<Shape> shapes;
    std::optional<std::vector<QRect>> spans;
    if (!batch_ || !batch_->take(this, key, vectorized, painter, shapes, spans)) {
        shapes = makeShapes(groupByColumn(key.begin, key.end), key.snap);
    }

    const QPen pen = drawPen(vectorized);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    drawShapes(painter, shapes, key.snap, spans ? &*spans : nullptr);
    drawRestartSegment(painter, pen, key.begin, key.snap);
}

QPen WaveformPlottable::drawPen(bool vectorized) const {
    QPen pen = mPen;
    // As QCustomPlot's graphs do: a 1 px pen drawn cosmetic looks the same and is much faster.
    if (!vectorized && qFuzzyCompare(pen.widthF(), 1.0)) pen.setWidth(0);
    return pen;
}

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

namespace {

// Filling a rectangle costs a fixed amount plus a little per row, about the same for a row of one
// pixel or two: a rectangle's own cost is about that of sixteen rows.
constexpr int rowsPerRectCost = 16;

int rowCount(const std::vector<ColumnCover::Rows>& parts) {
    int n = 0;
    for (ColumnCover::Rows r : parts) n += r.bottom - r.top;
    return n;
}

// Whether filling only the uncovered parts of a span's two pixel columns is cheaper than
// filling all of `rows` at once.
bool splitPays(ColumnCover::Rows rows, const std::vector<ColumnCover::Rows>& before,
               const std::vector<ColumnCover::Rows>& at) {
    const int whole = rowsPerRectCost + rows.bottom - rows.top;
    const int split = rowsPerRectCost * static_cast<int>(before.size() + at.size()) +
                      rowCount(before) + rowCount(at);
    return split < whole;
}

}  // namespace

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
        } else if (splitPays(rows, before, at)) {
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

std::vector<WaveformPlottable::Shape> WaveformPlottable::makeShapes(
    const std::vector<Group>& groups, bool snap) const {
    const QCPAxis* keyAxis = mKeyAxis.data();
    const QCPAxis* valueAxis = mValueAxis.data();
    auto keyPixel = [this, keyAxis](std::size_t x) { return keyAxis->coordToPixel(keyOf(x)); };
    auto valuePixel = [&](std::uint16_t v) {
        const double p = valueAxis->coordToPixel(double(v));
        return snap ? wholePixel(p) : p;
    };

    std::vector<Shape> shapes(groups.size());
    // Reading the ranges is mostly waiting for memory: ask for a later column's data early.
    constexpr std::size_t lookAhead = 8;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i + lookAhead < groups.size()) series_.prefetch(groups[i + lookAhead].first);
        const Group& g = groups[i];
        Shape& s = shapes[i];
        const std::size_t lastX = g.last - 1;
        s.firstKey = snap ? g.column : keyPixel(g.first);
        s.lastKey = snap ? g.column : keyPixel(lastX);
        s.spanKey = snap ? g.column : keyPixel(g.first + (lastX - g.first) / 2);
        s.firstValue = valuePixel(series_.at(g.first));
        s.lastValue = valuePixel(series_.lastAt(lastX));
        s.hasSpan = g.last - g.first > 1 || (g.first == 0 && !series_.extraAtZero().empty());
        if (s.hasSpan) {
            const ValueRange r = *series_.range(g.first, g.last);
            const double a = valuePixel(r.min);
            const double b = valuePixel(r.max);
            s.spanLow = std::min(a, b);
            s.spanHigh = std::max(a, b);
        }
    }
    return shapes;
}

std::vector<WaveformPlottable::Group> WaveformPlottable::groupByColumn(std::size_t begin,
                                                                       std::size_t end) const {
    QCPAxis* keyAxis = mKeyAxis.data();
    auto column = [this, keyAxis](std::size_t x) {
        return wholePixel(keyAxis->coordToPixel(keyOf(x)));
    };
    const double spanPixels =
        std::abs(keyAxis->coordToPixel(keyOf(end)) - keyAxis->coordToPixel(keyOf(begin)));
    std::vector<Group> groups;
    groups.reserve(static_cast<std::size_t>(std::min(double(end - begin), 2 * spanPixels + 4)));
    // Which way pixels run with growing x (reversed or vertical axes run backwards).
    const double towardNext = end - begin > 1 && keyAxis->coordToPixel(keyOf(begin + 1)) <
                                                     keyAxis->coordToPixel(keyOf(begin))
                                  ? -0.5
                                  : 0.5;

    // With many samples per column, group edges move to the nearest block edge of the series'
    // pyramid (less than a quarter of a column), so that the ranges and end values of a long
    // recording come from the pyramid in memory and never from samples on disk.
    const double perColumn = double(end - begin) / std::max(spanPixels, 1.0);
    if (perColumn >= 4.0 * ChannelSeries::blockSize) {
        // The coarsest pyramid unit of at most a quarter column: the fewer entries a column's
        // range reads, the fewer memory waits.
        const std::size_t block = ChannelSeries::alignmentFor(perColumn);
        for (std::size_t a = begin; a < end;) {
            const int col = column(a);
            const double edgeX = xAt(keyAxis->pixelToCoord(col + towardNext));
            std::size_t b = end;
            if (edgeX < double(end)) {
                b = static_cast<std::size_t>(std::llround(std::max(edgeX, 0.0) / block)) * block;
            }
            if (b <= a) b = (a / block + 1) * block;
            b = std::min(b, end);
            groups.push_back(Group{a, b, col});
            a = b;
        }
        return groups;
    }

    for (std::size_t a = begin; a < end;) {
        // The group [a, b): the points whose key lands on the same whole pixel as point a. The
        // axis is linear in nearly every use, so the pixel edge's key is a good first guess;
        // a search settles the rest (and any other axis scale).
        const int col = column(a);
        std::size_t b = end;
        const double edgeX = xAt(keyAxis->pixelToCoord(col + towardNext));
        if (edgeX > double(a) && edgeX < double(end)) {
            b = static_cast<std::size_t>(std::ceil(edgeX));
        }
        for (int nudge = 0; nudge < 2; ++nudge) {
            if (b > a + 1 && column(b - 1) != col) {
                --b;
            } else if (b < end && column(b) == col) {
                ++b;
            }
        }
        const bool settled = column(b - 1) == col && (b == end || column(b) != col);
        if (!settled) b = searchColumnEnd(a, end, col);
        groups.push_back(Group{a, b, col});
        a = b;
    }
    return groups;
}

std::size_t WaveformPlottable::searchColumnEnd(std::size_t a, std::size_t end, int col) const {
    QCPAxis* keyAxis = mKeyAxis.data();
    auto column = [this, keyAxis](std::size_t x) {
        return wholePixel(keyAxis->coordToPixel(keyOf(x)));
    };
    // Invariant: column(lo) == col; hi == end or column(hi) != col.
    std::size_t lo = a;
    std::size_t step = 1;
    std::size_t hi = a + 1;
    while (hi < end && column(hi) == col) {
        lo = hi;
        step *= 2;
        hi = lo + step;
    }
    hi = std::min(hi, end);
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (column(mid) == col ? lo : hi) = mid;
    }
    return hi;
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

// The restart point's colour marks the segment that leaves it.
void WaveformPlottable::drawRestartSegment(QCPPainter* painter, QPen pen, std::size_t begin,
                                           bool snap) const {
    const std::optional<ChannelSeries::Rgb> firstColour = series_.firstPointColour();
    if (!firstColour || begin != 0 || series_.pointCount() < 2) return;
    const bool viaExtra = !series_.extraAtZero().empty();
    const std::uint16_t next = viaExtra ? series_.extraAtZero().front() : series_.at(1);
    const QPointF from = coordsToPixels(keyOf(0), series_.at(0));
    const QPointF to = coordsToPixels(keyOf(viaExtra ? 0 : 1), next);
    QLineF segment(from, to);
    if (snap) segment = QLineF(segment.toLine());
    pen.setColor(QColor::fromRgb(static_cast<QRgb>(*firstColour)));
    painter->setPen(pen);
    painter->drawLine(segment);
}

void WaveformPlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->drawLine(
        QLineF(rect.left(), rect.center().y() + 1, rect.right() + 5, rect.center().y() + 1));
}

}  // namespace quor
