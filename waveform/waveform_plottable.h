#pragma once
// A chart plottable that draws one ChannelSeries as a line. With more points than pixels it
// draws, per pixel column, one vertical stroke over the column's value range plus the link to
// the next column, reading the ranges from the series' min/max pyramid: a full view of an hour
// costs about as much as a full view of a minute, and it shows every peak.
//
// Without antialiasing the result is pixel for pixel what a line through every point gives when
// QCustomPlot draws line segments at whole pixels (its fast-polyline mode): all points of a pixel
// column land on that column, so the union of their segments is one vertical stroke. With
// QCustomPlot's exact polyline (the default, and image export) strokes at column edges can fall
// one pixel to the side.
//
// The key of point x is where the line's placement puts it in the recording, less the origin
// the window counts sample numbers from: all lines of a window share one time base. A line
// nobody placed has its points at keys 0, 1, 2, ...
//
// The line takes the plottable's pen. The segment that starts at the first point takes the
// series' restart colour when it has one.
//
// When a column holds hundreds of samples or more, its edges move to the series' block edges (by
// less than a quarter of a column), so a day-long recording, mostly on disk, is drawn from its
// min/max pyramid alone.
//
// During a replot the first waveform plottable drawn works out the per-column shapes of all the
// plot's waveform plottables at once: the column grouping is shared by lines of equal length, and
// the range reads (mostly waiting for memory) are split over two threads. It also leaves out the
// parts of each line's column strokes that an opaque line drawn later on the same layer and axes
// paints over, so that overlapping channels fill each pixel about once.
#include <qcustomplot.h>

#include <vector>

#include "recording/channel_series.h"
#include "waveform/core/column_cover.h"
#include "waveform/core/sample_placement.h"

namespace quor {

class WaveformPlottable : public QCPAbstractPlottable {
    Q_OBJECT
  public:
    // Registers with the axes' plot, which owns the plottable from then on.
    WaveformPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis);

    ChannelSeries& series() { return series_; }
    const ChannelSeries& series() const { return series_; }
    SamplePlacement& placement() { return placement_; }
    const SamplePlacement& placement() const { return placement_; }
    // The recording position drawn at key 0.
    void setOrigin(std::int64_t origin) { origin_ = origin; }
    std::int64_t origin() const { return origin_; }

    // The key of point x; the first point at or after a key, the first after it (size() when
    // none).
    double keyOf(std::size_t x) const;
    std::size_t firstAtOrAfter(double key) const;
    std::size_t firstAfter(double key) const;
    // The first point that is a sample of a report: a restart point is, the start point of a
    // ticked channel or an import is not.
    std::size_t firstSample() const { return series_.firstPointColour() ? 0 : 1; }

    // Points are not selectable.
    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

  protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

  private:
    class ReplotBatch;

    // Points [first, last) whose key lands on the whole pixel `column`.
    struct Group {
        std::size_t first;
        std::size_t last;
        int column;
    };
    // A group in pixels: its first and last point, and the value span of all its points.
    struct Shape {
        double firstKey = 0;
        double lastKey = 0;
        double spanKey = 0;
        double firstValue = 0;
        double lastValue = 0;
        bool hasSpan = false;
        double spanLow = 0;
        double spanHigh = 0;
    };

    // What the shapes were worked out for; equal keys give equal shapes within one replot.
    struct ShapeKey {
        const QCPAxis* keyAxis = nullptr;
        const QCPAxis* valueAxis = nullptr;
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t pointCount = 0;
        bool snap = false;
        friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
    };

    // The points a line graph draws ([begin, end) of the key), or false when nothing is drawn.
    bool pointsToDraw(std::size_t& begin, std::size_t& end) const;
    bool drawsAntialiased() const;
    bool shapeKey(bool vectorized, ShapeKey& key) const;
    std::vector<Group> groupByColumn(std::size_t begin, std::size_t end) const;
    std::size_t searchColumnEnd(std::size_t first, std::size_t end, int column) const;
    // Thread-safe: reads only the series and the axes.
    std::vector<Shape> makeShapes(const std::vector<Group>& groups, bool snap) const;
    // The pen a draw strokes with.
    QPen drawPen(bool vectorized) const;
    // Whether `pen` on `painter` draws whole-pixel strokes whose pixels are known exactly.
    static bool plainStrokes(const QPen& pen, const QPainter* painter, bool snap);
    // Whether `pen` on `painter` strokes the column spans as filled 2 px rectangles.
    static bool spansAsRects(const QPen& pen, const QPainter* painter, bool snap);
    // The column spans of `shapes` as rectangles, less the rows `cover` holds; when `opaque`,
    // adds what they paint to `cover`.
    std::vector<QRect> spanRects(const std::vector<Shape>& shapes, ColumnCover* cover,
                                 bool opaque) const;
    // `spans`, when given, are the span rectangles to fill.
    void drawShapes(QCPPainter* painter, const std::vector<Shape>& shapes, bool snap,
                    const std::vector<QRect>* spans) const;
    void drawRestartSegment(QCPPainter* painter, QPen pen, std::size_t begin, bool snap) const;

    // The x a key falls on (see SamplePlacement::xAt).
    double xAt(double key) const;

    ChannelSeries series_;
    SamplePlacement placement_;
    std::int64_t origin_ = 0;
    QPointer<ReplotBatch> batch_;
};

}  // namespace quor
