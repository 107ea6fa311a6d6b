#pragma once
// The replot-wide work of the waveform plottables (see waveform_plottable.h): the shapes of all
// of a plot's lines worked out at once, split over two threads, and the span rows a later opaque
// line paints over anyway left out. Only the plottable's own files include this.
#include <optional>
#include <vector>

#include "waveform/waveform_plottable.h"

namespace quor {

// One per plot, shared by its waveform plottables. Between the plot's beforeReplot and
// afterReplot (when no data can change) the first waveform draw works out the shapes of all of
// them; each draw then takes its own. Outside a replot (export, a single layer's replot) every
// plottable works out its own shapes.
class WaveformPlottable::ReplotBatch : public QObject {
  public:
    explicit ReplotBatch(QCustomPlot* plot);

    // The plot's batch, made on first use.
    static ReplotBatch* of(QCustomPlot* plot);

    // Moves the shapes prepared for `line` into `shapes`, and its span rectangles, when they
    // were worked out, into `spans`; false when there are none for `key`.
    bool take(const WaveformPlottable* line, const ShapeKey& key, bool vectorized,
              const QPainter* painter, std::vector<Shape>& shapes,
              std::optional<std::vector<QRect>>& spans);

  private:
    struct Entry {
        const WaveformPlottable* line = nullptr;
        ShapeKey key;
        const std::vector<Group>* groups = nullptr;
        std::vector<Shape> shapes;
        std::optional<std::vector<QRect>> spans;
    };

    void prepare(bool vectorized);
    // Lines on one layer and the same axes are drawn one after the other, in the layer's order,
    // with the same painter and clip. Going from the last drawn back, each line's spans lose the
    // rows that an opaque line after it fills anyway; what ends up on screen is unchanged.
    void leaveOutCoveredSpans(const QPainter* painter);

    QCustomPlot* plot_;
    bool inReplot_ = false;
    bool prepared_ = false;
    std::vector<Entry> entries_;
};

}  // namespace quor
