// The plottable must look like a line through every point. The reference is a plain QCPGraph
// holding the same points, adaptive sampling and antialiasing off, drawn into an identical plot.
#include "waveform/waveform_plottable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace quor {
namespace {

std::vector<std::uint16_t> spikyWalk(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint16_t> values;
    int v = 1300;
    for (std::size_t i = 0; i < count; ++i) {
        v = std::clamp(v + static_cast<int>(rng() % 21) - 10, 200, 3000);
        int out = v;
        if (rng() % 400 == 0) out = static_cast<int>(rng() % 2 ? 3900 + rng() % 100 : rng() % 50);
        values.push_back(static_cast<std::uint16_t>(out));
    }
    return values;
}

struct Scene {
    std::vector<std::uint16_t> values;
    std::vector<std::uint16_t> extraAtZero;  // added after the samples
    double penWidth = 1;
    bool zoomed = false;
    bool keyVertical = false;  // keys run up the left axis
};

std::unique_ptr<QCustomPlot> makePlot(QCP::PlottingHints hints) {
    auto plot = std::make_unique<QCustomPlot>();
    plot->setPlottingHints(hints);
    plot->resize(900, 650);
    plot->show();
    QCoreApplication::sendPostedEvents();
    return plot;
}

void finish(QCustomPlot& plot, const Scene& scene) {
    plot.rescaleAxes();
    if (scene.zoomed) (scene.keyVertical ? plot.yAxis : plot.xAxis)->setRange(1234.4, 3210.7);
    plot.replot(QCustomPlot::rpImmediateRefresh);
}

const QColor lineColour(0, 128, 128);

std::unique_ptr<QCustomPlot> referencePlot(const Scene& scene, QCP::PlottingHints hints) {
    auto plot = makePlot(hints);
    QCPGraph* graph =
        scene.keyVertical ? plot->addGraph(plot->yAxis, plot->xAxis) : plot->addGraph();
    graph->setAdaptiveSampling(false);
    graph->setAntialiased(false);
    graph->setPen(QPen(lineColour, scene.penWidth));
    for (std::size_t i = 0; i < scene.values.size(); ++i)
        graph->addData(double(i), scene.values[i]);
    for (std::uint16_t v : scene.extraAtZero) graph->addData(0, v);
    finish(*plot, scene);
    return plot;
}

std::unique_ptr<QCustomPlot> waveformPlot(const Scene& scene, QCP::PlottingHints hints) {
    auto plot = makePlot(hints);
    auto* line = scene.keyVertical ? new WaveformPlottable(plot->yAxis, plot->xAxis)
                                   : new WaveformPlottable(plot->xAxis, plot->yAxis);
    line->setPen(QPen(lineColour, scene.penWidth));
    for (std::uint16_t v : scene.values) line->series().append(v);
    for (std::uint16_t v : scene.extraAtZero) line->series().addAtZero(v);
    finish(*plot, scene);
    return plot;
}

QImage onScreen(QCustomPlot& plot) {
    return plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage exported(QCustomPlot& plot) {
    return plot.toPixmap(900, 650).toImage().convertToFormat(QImage::Format_RGB32);
}

int countDifferent(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

bool isLine(const QImage& img, int x, int y) {
    return x >= 0 && x < img.width() && y >= 0 && y < img.height() &&
           QColor(img.pixel(x, y)) == lineColour;
}

// Distance (in the 8-neighbourhood sense) from (x, y) to the nearest line pixel, up to `limit`;
// limit + 1 when there is none that close.
int distanceToLine(const QImage& img, int x, int y, int limit) {
    for (int r = 0; r <= limit; ++r) {
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                if (isLine(img, x + dx, y + dy)) return r;
            }
        }
    }
    return limit + 1;
}

struct ColumnExtent {
    int top = -1;
    int bottom = -1;
};

std::vector<ColumnExtent> extents(const QImage& img) {
    std::vector<ColumnExtent> columns(static_cast<std::size_t>(img.width()));
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y) {
            if (!isLine(img, x, y)) continue;
            ColumnExtent& c = columns[static_cast<std::size_t>(x)];
            if (c.top < 0) c.top = y;
            c.bottom = y;
        }
    }
    return columns;
}

struct SceneCase {
    const char* name;
    Scene scene;
};

void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

class WaveformPlottableLook : public ::testing::TestWithParam<SceneCase> {};

// QCustomPlot's fast-polyline mode draws each segment between whole pixels, which is exactly
// what the plottable reproduces: no pixel may differ.
TEST_P(WaveformPlottableLook, SameAsEveryPointOnScreen) {
    const Scene& scene = GetParam().scene;
    const QCP::PlottingHints hints = QCP::phFastPolylines | QCP::phCacheLabels;
    auto reference = referencePlot(scene, hints);
    auto ours = waveformPlot(scene, hints);
    const QImage want = onScreen(*reference);
    const QImage got = onScreen(*ours);
    ASSERT_EQ(want.size(), QSize(900, 650));
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(countDifferent(want, got), 0);
}

// QCustomPlot's exact polyline (default hints, and always in image export) places steep strokes
// by sub-pixel position: a stroke near a column edge lands one column over, and long steep
// strokes can show one-pixel gaps. Allowed, and no more: every line pixel of either image has a
// line pixel of the other at most one pixel away, save one in a thousand at two; and every
// column's highest and lowest line pixel (its peaks) shows in the other image within one column
// and one row, the columns next to the axes excepted.
TEST_P(WaveformPlottableLook, WithinOnePixelOfExactPolyline) {
    const Scene& scene = GetParam().scene;
    auto reference = referencePlot(scene, QCP::phCacheLabels);
    auto ours = waveformPlot(scene, QCP::phCacheLabels);
    const QImage want = exported(*reference);
    const QImage got = exported(*ours);
    ASSERT_EQ(got.size(), want.size());

    int linePixels = 0;
    int farPixels = 0;
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            linePixels += isLine(want, x, y);
            for (const auto& [a, b] : {std::pair{&want, &got}, std::pair{&got, &want}}) {
                if (!isLine(*a, x, y)) continue;
                const int d = distanceToLine(*b, x, y, 2);
                ASSERT_LE(d, 2) << "line pixel at " << x << "," << y << " has no counterpart";
                farPixels += d == 2;
            }
        }
    }
    EXPECT_GT(linePixels, 1000);
    EXPECT_LE(farPixels, linePixels / 1000);

    const std::vector<ColumnExtent> wantColumns = extents(want);
    const std::vector<ColumnExtent> gotColumns = extents(got);
    // Columns beside the axis lines lose their neighbour's strokes under the axis.
    const QRect plotArea = reference->axisRect()->rect();
    for (const auto& [a, b] :
         {std::pair{&wantColumns, &gotColumns}, std::pair{&gotColumns, &wantColumns}}) {
        for (int x = plotArea.left() + 2; x < plotArea.right() - 1; ++x) {
            const ColumnExtent& e = (*a)[static_cast<std::size_t>(x)];
            if (e.top < 0) continue;
            int top = want.height();
            int bottom = -1;
            for (int n = std::max(0, x - 1); n <= std::min(want.width() - 1, x + 1); ++n) {
                const ColumnExtent& other = (*b)[static_cast<std::size_t>(n)];
                if (other.top < 0) continue;
                top = std::min(top, other.top);
                bottom = std::max(bottom, other.bottom);
            }
            EXPECT_LE(top, e.top + 1) << "peak of column " << x;
            EXPECT_GE(bottom, e.bottom - 1) << "low peak of column " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, WaveformPlottableLook,
    ::testing::Values(
        SceneCase{"many_points_thin_pen", Scene{spikyWalk(5000, 1), {}, 1, false}},
        SceneCase{"many_points_window_pen", Scene{spikyWalk(5000, 2), {}, 2, false}},
        SceneCase{"fewer_points_than_pixels", Scene{spikyWalk(300, 3), {}, 2, false}},
        SceneCase{"extra_points_at_zero", Scene{spikyWalk(5000, 4), {3950, 5}, 2, false}},
        SceneCase{"zoomed_in", Scene{spikyWalk(5000, 5), {}, 1, true}},
        SceneCase{"keys_upwards", Scene{spikyWalk(3000, 6), {}, 2, false, true}},
        SceneCase{"keys_upwards_zoomed", Scene{spikyWalk(3000, 7), {}, 1, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Several lines over each other, as the waveform window draws its channels. Lines drawn later
// paint over parts of earlier ones, which the plottables may leave out; the picture must stay
// what QCPGraphs in the same order give, pixel for pixel.
struct Channel {
    unsigned seed;
    int swing;  // each sample jumps anywhere in base .. base + swing: tall column strokes
    QColor colour;
    double penWidth = 2;
    bool onTopLayer = false;  // moved to a layer above the others
    bool visible = true;
};

struct StackCase {
    const char* name;
    std::vector<Channel> channels;
};

void PrintTo(const StackCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint16_t> noisyChannel(const Channel& c, int base) {
    std::mt19937 rng(c.seed);
    std::vector<std::uint16_t> values;
    for (int i = 0; i < 20000; ++i) {
        values.push_back(static_cast<std::uint16_t>(base + static_cast<int>(rng() % c.swing)));
    }
    return values;
}

// With `ownLayers` every line gets a layer of its own, in the same order: nothing on one layer
// can then leave out anything on another.
template <typename AddLine>
std::unique_ptr<QCustomPlot> stackPlot(const StackCase& c, bool ownLayers, AddLine addLine) {
    auto plot = makePlot(QCP::phFastPolylines | QCP::phCacheLabels);
    plot->addLayer("top");
    QCPLayer* lastBelow = plot->layer("main");
    QCPLayer* lastAbove = plot->layer("top");
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
        const Channel& channel = c.channels[i];
        QCPAbstractPlottable* line =
            addLine(*plot, noisyChannel(channel, 1000 + 150 * static_cast<int>(i)));
        line->setPen(QPen(channel.colour, channel.penWidth));
        line->setVisible(channel.visible);
        QCPLayer*& last = channel.onTopLayer ? lastAbove : lastBelow;
        if (ownLayers) {
            const QString name = QString("line %1").arg(i);
            plot->addLayer(name, last);
            last = plot->layer(name);
        }
        line->setLayer(last);
    }
    plot->rescaleAxes();
    plot->replot(QCustomPlot::rpImmediateRefresh);
    return plot;
}

class WaveformStackLook : public ::testing::TestWithParam<StackCase> {};

// A see-through line is not drawn as one stroke (where its column strokes and links overlap it
// is darker), so only opaque ones are held to match graphs.
TEST_P(WaveformStackLook, SameAsGraphsDrawnInOrder) {
    auto addWaveform = [](QCustomPlot& plot, const auto& values) {
        auto* line = new WaveformPlottable(plot.xAxis, plot.yAxis);
        for (std::uint16_t v : values) line->series().append(v);
        return static_cast<QCPAbstractPlottable*>(line);
    };
    const QImage got = onScreen(*stackPlot(GetParam(), false, addWaveform));
    EXPECT_EQ(countDifferent(onScreen(*stackPlot(GetParam(), true, addWaveform)), got), 0);

    const std::vector<Channel>& channels = GetParam().channels;
    if (std::any_of(channels.begin(), channels.end(),
                    [](const Channel& c) { return c.colour.alpha() != 255; })) {
        return;
    }
    auto reference = stackPlot(GetParam(), false, [](QCustomPlot& plot, const auto& values) {
        QCPGraph* graph = plot.addGraph();
        graph->setAdaptiveSampling(false);
        graph->setAntialiased(false);
        for (std::size_t i = 0; i < values.size(); ++i) graph->addData(double(i), values[i]);
        return static_cast<QCPAbstractPlottable*>(graph);
    });
    EXPECT_EQ(countDifferent(onScreen(*reference), got), 0);
}

INSTANTIATE_TEST_SUITE_P(Stacks, WaveformStackLook,
                         ::testing::Values(StackCase{"opaque_lines",
                                                     {{1, 900, Qt::red},
                                                      {2, 700, Qt::darkGreen},
                                                      {3, 900, Qt::blue},
                                                      {4, 400, Qt::magenta},
                                                      {5, 900, Qt::darkYellow},
                                                      {6, 600, Qt::black}}},
                                           StackCase{"see_through_line_between",
                                                     {{1, 900, Qt::red},
                                                      {2, 900, QColor(0, 0, 255, 110)},
                                                      {3, 700, Qt::darkCyan},
                                                      {4, 900, Qt::black}}},
                                           StackCase{"thin_and_hidden_lines_between",
                                                     {{1, 900, Qt::red},
                                                      {2, 900, Qt::darkGreen, 1},
                                                      {3, 900, Qt::blue, 2, false, false},
                                                      {4, 500, Qt::black}}},
                                           StackCase{"first_line_on_a_higher_layer",
                                                     {{1, 900, Qt::red, 2, true},
                                                      {2, 900, Qt::darkGreen},
                                                      {3, 900, Qt::blue},
                                                      {4, 900, Qt::black}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveformPlottable, RangesSpanAllPoints) {
    QCustomPlot plot;
    auto* line = new WaveformPlottable(plot.xAxis, plot.yAxis);
    bool found = true;
    line->getKeyRange(found);
    EXPECT_FALSE(found);
    line->getValueRange(found);
    EXPECT_FALSE(found);

    for (std::uint16_t v : {40, 0, 900, 35, 7}) line->series().append(v);
    line->series().addAtZero(1000);
    QCPRange r = line->getKeyRange(found);
    EXPECT_TRUE(found);
    EXPECT_EQ(r, QCPRange(0, 4));
    r = line->getValueRange(found);
    EXPECT_TRUE(found);
    EXPECT_EQ(r, QCPRange(0, 1000));
    // Logarithmic axes ask for positive values only.
    r = line->getValueRange(found, QCP::sdPositive);
    EXPECT_TRUE(found);
    EXPECT_EQ(r, QCPRange(7, 1000));
    line->getValueRange(found, QCP::sdNegative);
    EXPECT_FALSE(found);
    // Only the keys in view.
    r = line->getValueRange(found, QCP::sdBoth, QCPRange(1.5, 3));
    EXPECT_TRUE(found);
    EXPECT_EQ(r, QCPRange(35, 900));

    plot.rescaleAxes();
    EXPECT_EQ(plot.xAxis->range(), QCPRange(0, 4));
    EXPECT_EQ(plot.yAxis->range(), QCPRange(0, 1000));
}

TEST(WaveformPlottable, RestartColourMarksTheFirstSegment) {
    const QColor teal(0, 128, 128);
    auto plot = makePlot(QCP::phCacheLabels);
    auto* line = new WaveformPlottable(plot->xAxis, plot->yAxis);
    line->setPen(QPen(Qt::black, 2));
    line->series().restart(150, teal.rgb() & 0xFFFFFF);
    for (std::uint16_t v : {150, 120, 120, 200, 100}) line->series().append(v);
    plot->rescaleAxes();
    plot->replot(QCustomPlot::rpImmediateRefresh);
    const QImage img = onScreen(*plot);

    const QPointF firstMid = line->coordsToPixels(0.5, 150);
    const QPointF laterMid = line->coordsToPixels(2.5, 120);
    EXPECT_EQ(QColor(img.pixel(firstMid.toPoint())), teal);
    EXPECT_EQ(QColor(img.pixel(laterMid.toPoint())), QColor(Qt::black));
}

}  // namespace
}  // namespace quor
