// The per-column summaries of a waveform plottable: which points land on each whole pixel
// column, and each column's first and last value and value span in pixels.
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

#include "waveform/waveform_plottable.h"

namespace quor {
namespace {

// Far-off neighbours of a zoomed view stay representable as whole pixels.
constexpr double pixelLimit = 1 << 29;

int wholePixel(double p) {
    return qRound(std::clamp(p, -pixelLimit, pixelLimit));
}

}  // namespace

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

}  // namespace quor
