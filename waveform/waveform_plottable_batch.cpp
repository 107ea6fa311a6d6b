#include "waveform/waveform_plottable_batch.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <thread>
#include <tuple>

#include "waveform/core/column_cover.h"

namespace quor {

WaveformPlottable::ReplotBatch::ReplotBatch(QCustomPlot* plot) : QObject(plot), plot_(plot) {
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

WaveformPlottable::ReplotBatch* WaveformPlottable::ReplotBatch::of(QCustomPlot* plot) {
    for (QObject* child : plot->children()) {
        if (auto* batch = dynamic_cast<ReplotBatch*>(child)) return batch;
    }
    return new ReplotBatch(plot);
}

bool WaveformPlottable::ReplotBatch::take(const WaveformPlottable* line, const ShapeKey& key,
                                          bool vectorized, const QPainter* painter,
                                          std::vector<Shape>& shapes,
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

void WaveformPlottable::ReplotBatch::prepare(bool vectorized) {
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
void WaveformPlottable::ReplotBatch::leaveOutCoveredSpans(const QPainter* painter) {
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

}  // namespace quor
