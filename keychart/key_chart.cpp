/*
 * Builds and drives the key chart: one bar per key with a value mark above it, 48 level-marker
 * graphs, and form labels, name boxes and level boxes looked up by number. Live updates go through
 * setBar and setMarker, which record either a per-key band or a whole-layer change and request a
 * frame from the coalescer. drawFrame then writes any held texts and repaints the changed bands,
 * the whole live layer or the whole chart, depending on the redraw mode. While texts are held,
 * mark writes are owed as bits in marksOwed_ and done at the next frame or replotNow.
 */
#include "keychart/key_chart.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "keychart/key_chart_notes.h"
#include "keychart/live_layer_plot.h"
#include "keychart/touch_indicators.h"
#include "keychart/value_labels.h"
#include "keychart/value_mark.h"
#include "ui/box_colour.h"
#include "ui/find_child.h"
#include "ui/replot_coalescer.h"

namespace quor {
namespace {

const QColor barRose(217, 164, 146);
const QColor markerRed(255, 0, 0);
const QColor markerBlue(0, 0, 255);
const QColor markerPurple(128, 0, 128);

constexpr double markerHalfWidth = 0.35;
constexpr double barWidth = 0.7;
constexpr int axisTop = 200;
constexpr int keyLabelPixels = 10;
constexpr std::uint32_t highestValueCap = 600;
// The first version's frame interval, kept for the whole-chart way of drawing.
constexpr int wholeChartIntervalMs = 16;

// The form numbered the value labels in the order they were added, not by key.
constexpr std::array<int, 16> highestLabelNumbers{25, 27, 5,  7,  9,  11, 13, 15,
                                                  29, 31, 33, 35, 37, 39, 41, 43};

QString formName(const char* kind, int n) {
    return QString::fromLatin1(kind) + QString::number(n);
}

void setColourIfChanged(QWidget* box, const QColor& colour) {
    // A palette change costs a style pass; most reports leave the colours as they are.
    if (boxColour(box) != colour) setBoxColour(box, colour);
}

}  // namespace

// at() throws for a key outside 0..15.
int KeyChart::highestLabelNumber(int key) {
    return highestLabelNumbers.at(static_cast<std::size_t>(key));
}

QString KeyChart::keyLabel(int key) {
    // Keys 0..7 give K00..K07 and keys 8..15 give K10..K17.
    return QStringLiteral("K%1%2").arg(key < 8 ? 0 : 1).arg(key % 8);
}

KeyChart::KeyChart(QWidget& form, SessionState& state)
    : form_(form),
      state_(state),
      chart_(requireChild<QCustomPlot>(form, QStringLiteral("Chart1"))) {
    // The 16 highest-value labels come first and the 16 current-value labels follow at 16 + key,
    // the indices showKeyValue passes to figures_.
    std::array<QLabel*, 32> figureLabels{};
    std::array<QWidget*, 16> nameBoxes{};
    for (int k = 0; k < 16; ++k) {
        const auto i = static_cast<std::size_t>(k);
        figureLabels[i] = requireChild<QLabel>(form_, formName("Label", highestLabelNumber(k)));
        figureLabels[16 + i] =
            requireChild<QLabel>(form_, formName("Label", currentLabelNumber(k)));
        nameBoxes[i] = requireChild<QWidget>(form_, formName("Edit", 2 + k));
        levelBoxes_[i] = requireChild<QLineEdit>(form_, formName("Edit", 50 + k));
    }

    // No built-in dragging or zooming; presses and moves reach the chart's mouse signals only.
    chart_->setInteractions({});
    chart_->legend->setVisible(false);
    // Live values on a layer of their own, on top: a frame draws only this layer, over the merged
    // picture of grid and axes. The unused overlay layer joins that picture.
    chart_->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    chart_->addLayer(QStringLiteral("keyValues"), chart_->layer(QStringLiteral("overlay")),
                     QCustomPlot::limAbove);
    liveLayer_ = chart_->layer(QStringLiteral("keyValues"));
    liveLayer_->setMode(QCPLayer::lmBuffered);
    touchIndicators_ = std::make_unique<TouchIndicators>(nameBoxes);
    // frames_ is set only at the end of the constructor, so this callback must not run before
    // then.
    figures_ = std::make_unique<ValueLabels>(figureLabels, [this] { frames_->request(); });

    QCPAxis* valueAxis = chart_->yAxis;
    valueAxis->setRange(0, axisTop);
    auto fixedTicks = QSharedPointer<QCPAxisTickerFixed>::create();
    fixedTicks->setTickStep(10);
    // ssNone keeps the tick step at 10 whatever the range.
    fixedTicks->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    valueAxis->setTicker(fixedTicks);
    valueAxis->setLabel(QCoreApplication::translate("TForm1", "图值差键按摸触"));
    QFont titleFont = valueAxis->labelFont();
    titleFont.setPixelSize(16);
    valueAxis->setLabelFont(titleFont);
    valueAxis->setLabelColor(Qt::black);

    QCPAxis* keyAxis = chart_->xAxis;
    // Key k sits at the centre of a unit slot from k - 0.5 to k + 0.5, the layout alignKeySlots
    // and takeBands rely on.
    keyAxis->setRange(-0.5, 15.5);
    auto keyTicks = QSharedPointer<QCPAxisTickerText>::create();
    for (int k = 0; k < 16; ++k) keyTicks->addTick(k, keyLabel(k));
    keyAxis->setTicker(keyTicks);
    keyAxis->grid()->setVisible(false);
    // The slots are as wide as the figures above them are apart; a capacitance under a key label
    // ("88.888pF") must still fit its slot at the design width.
    QFont keyFont = keyAxis->tickLabelFont();
    keyFont.setPixelSize(keyLabelPixels);
    keyAxis->setTickLabelFont(keyFont);

    bars_ = new QCPBars(keyAxis, valueAxis);
    bars_->setLayer(liveLayer_);
    // Upright bars and level markers are pixel-aligned: smoothing their edges only costs time.
    bars_->setAntialiased(false);
    bars_->setAntialiasedFill(false);
    bars_->setObjectName(QStringLiteral("Series1"));
    bars_->setName(QStringLiteral("Series1"));
    bars_->setWidth(barWidth);
    bars_->setPen(QPen(barRose.darker(130)));
    bars_->setBrush(barRose);

    // Series2..17 are red, 18..33 blue and 34..49 purple; markers_ holds Series n at index n - 2.
    for (int n = 2; n <= 49; ++n) {
        auto* graph = chart_->addGraph(keyAxis, valueAxis);
        graph->setObjectName(formName("Series", n));
        graph->setName(formName("Series", n));
        const QColor colour = n < 18 ? markerRed : (n < 34 ? markerBlue : markerPurple);
        graph->setPen(QPen(colour, 1));
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setScatterStyle(QCPScatterStyle::ssNone);
        graph->setLayer(liveLayer_);
        graph->setAntialiased(false);
        markers_[static_cast<std::size_t>(n - 2)] = graph;
    }

    for (int k = 0; k < 16; ++k) {
        auto* mark = new ValueMark(chart_);
        mark->setLayer(liveLayer_);
        mark->setObjectName(QStringLiteral("Series1Mark%1").arg(k));
        mark->setClipToAxisRect(false);
        mark->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        mark->position->setType(QCPItemPosition::ptPlotCoords);
        mark->setPadding(QMargins(2, 0, 2, 2));
        mark->setVisible(false);
        marks_[static_cast<std::size_t>(k)] = mark;
    }

    frames_ = new ReplotCoalescer([this] { drawFrame(); }, chart_);
    notes_ = new KeyChartNotes(form_, *this, state_);
}

KeyChart::~KeyChart() = default;

// Numbers outside 2..49 give null.
QCPGraph* KeyChart::series(int n) const {
    if (n < 2 || n > 49) return nullptr;
    return markers_[static_cast<std::size_t>(n - 2)];
}

// Relies on one bar per key, ordered by key, as ensureBars keeps them; before the bars exist every
// key reads 0.
double KeyChart::barValue(int key) const {
    if (key < 0 || key >= bars_->data()->size()) return 0;
    return (bars_->data()->constBegin() + key)->value;
}

QString KeyChart::barMark(int key) const {
    if (key < 0 || key > 15) return {};
    const QCPItemText* mark = marks_[static_cast<std::size_t>(key)];
    if (!mark->visible()) return {};
    // While a key's text is owed the mark still holds its old text, so the figure is formatted
    // from the bar instead.
    return (marksOwed_ >> key) & 1U ? QString::number(barValue(key)) : mark->text();
}

bool KeyChart::replotPending() const {
    return frames_->pending();
}

void KeyChart::replotNow() {
    // Cancels the pending frame and does its work at once, but repaints the whole chart whatever
    // the redraw mode.
    frames_->cancel();
    writeOwedTexts();
    figures_->releasePainting();
    chartDirty_ = false;
    ++chartFrames_;
    chart_->replot();
}

void KeyChart::drawPendingFrame() {
    if (!frames_->pending()) return;
    frames_->cancel();
    drawFrame();
}

void KeyChart::alignKeySlots(const std::array<double, 16>& figureCentres) {
    // Least squares: centre of slot k = start + (k + 0.5) x slot, the axis starting at key -0.5.
    constexpr double meanPlace = 8.0;  // the mean of k + 0.5 over k = 0..15
    // Example: centres at 30 + 40k give a mean of 330, slot 40 and start 330 - 40 * 8 = 10, so
    // slot k is centred at 10 + (k + 0.5) * 40 = 30 + 40k; the left margin is 10 and the right
    // margin is the chart width less 650.
    double meanCentre = 0;
    for (double c : figureCentres) meanCentre += c / 16;
    double spread = 0;
    double together = 0;
    for (int k = 0; k < 16; ++k) {
        const double place = k + 0.5 - meanPlace;
        spread += place * place;
        together += place * (figureCentres[static_cast<std::size_t>(k)] - meanCentre);
    }
    const double slot = together / spread;
    // Collapsed or reversed centres give no positive slope (or NaN) and leave the margins as they
    // are.
    if (!(slot > 0)) return;
    const double start = meanCentre - slot * meanPlace;
    const int left = std::max(0, static_cast<int>(std::lround(start)));
    const int right =
        std::max(0, chart_->width() - static_cast<int>(std::lround(start + 16 * slot)));
    QCPAxisRect* plotArea = chart_->axisRect();
    // Skipped when the margins already match, so repeated calls with the same centres queue no
    // replot.
    if (plotArea->autoMargins() == (QCP::msTop | QCP::msBottom) &&
        plotArea->margins().left() == left && plotArea->margins().right() == right)
        return;
    plotArea->setAutoMargins(QCP::msTop | QCP::msBottom);
    plotArea->setMargins(
        QMargins(left, plotArea->margins().top(), right, plotArea->margins().bottom()));
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void KeyChart::setRedraw(Redraw redraw) {
    // Flushes the old mode's pending frame and owed texts before switching.
    replotNow();
    redraw_ = redraw;
    frames_->setInterval(redraw == Redraw::wholeChart ? wholeChartIntervalMs
                                                      : ReplotCoalescer::defaultIntervalMs);
    figures_->setEveryReport(redraw == Redraw::wholeChart);
}

void KeyChart::holdTexts(bool held) {
    // Holding applies only in the layered mode; in whole-chart mode texts are written at once.
    textsHeld_ = held && redraw_ == Redraw::changedLayer;
}

void KeyChart::writeOwedTexts() {
    figures_->writeOwed();
    // Shifts the mask down one bit per key until it is empty, so the loop stops after the highest
    // owed key and leaves marksOwed_ at zero.
    for (int key = 0; marksOwed_ != 0; ++key, marksOwed_ >>= 1)
        if (marksOwed_ & 1U) writeMark(key);
}

void KeyChart::liveLayerChanged() {
    chartDirty_ = true;
    wholeLayerDirty_ = true;
    frames_->request();
}

// Widens the key's band to cover both the old and new heights; bands grow until takeBands resets
// them at the next frame.
void KeyChart::keyBandChanged(int key, double a, double b, bool withMark) {
    chartDirty_ = true;
    frames_->request();
    KeyBand& band = bands_[static_cast<std::size_t>(key)];
    band.low = std::min({band.low, a, b});
    band.high = std::max({band.high, a, b});
    band.withMark = band.withMark || withMark;
}

// What the changed keys draw: each one's column of the chart, from the highest value it had
// since the last frame (and the mark over its bar) to the lowest, with room for the widest pen.
// Only these bands are painted again.
QRegion KeyChart::takeBands() {
    QRegion region;
    const QCPAxis* keyAxis = chart_->xAxis;
    const QCPAxis* valueAxis = chart_->yAxis;
    const QRect chartArea = chart_->rect();
    constexpr int penRoom = 3;
    int markRoom = -1;
    for (int key = 0; key < 16; ++key) {
        KeyBand& band = bands_[static_cast<std::size_t>(key)];
        // A band whose low is above its high has nothing to repaint.
        if (band.low > band.high) continue;
        // The mark's height is measured at most once per call, from key 0's mark, and used for
        // every key.
        if (band.withMark && markRoom < 0) {
            const QCPItemText* mark = marks_[0];
            markRoom = QFontMetrics(mark->font()).height() + mark->padding().top() +
                       mark->padding().bottom() + 2;
        }
        const double left = keyAxis->coordToPixel(key - 0.5);
        const double right = keyAxis->coordToPixel(key + 0.5);
        // Pixel y grows downward, hence the min and max: the higher value gives the smaller pixel
        // top.
        const double top = valueAxis->coordToPixel(band.high);
        const double bottom = valueAxis->coordToPixel(band.low);
        // Above the band, room for the mark's text height and padding when the mark moved too.
        const int room = (band.withMark ? markRoom : 0) + penRoom;
        const QRect rect(QPoint(static_cast<int>(std::floor(std::min(left, right))) - penRoom,
                                static_cast<int>(std::floor(std::min(top, bottom))) - room),
                         QPoint(static_cast<int>(std::ceil(std::max(left, right))) + penRoom,
                                static_cast<int>(std::ceil(std::max(top, bottom))) + penRoom));
        region += rect & chartArea;
        // Resetting here means a band is painted in one frame only.
        band = KeyBand{};
    }
    return region;
}

void KeyChart::drawFrame() {
    writeOwedTexts();
    figures_->releasePainting();
    if (!chartDirty_) return;
    chartDirty_ = false;
    ++chartFrames_;
    // An axis rect with an empty rect forces a whole-layer repaint.
    const bool whole = wholeLayerDirty_ || chart_->axisRect()->rect().isEmpty();
    // Runs even when the whole layer is drawn, so the bands are cleared every frame.
    const QRegion bands = takeBands();
    wholeLayerDirty_ = false;
    // A LiveLayerPlot repaints just the top layer over its merged picture; any other chart replots
    // only the live layer.
    if (redraw_ == Redraw::wholeChart)
        chart_->replot();
    else if (auto* plot = dynamic_cast<LiveLayerPlot*>(chart_))
        whole ? plot->showTopLayer() : plot->showTopLayer(bands);
    else
        liveLayer_->replot();
}

void KeyChart::writeMark(int key) {
    marks_[static_cast<std::size_t>(key)]->setText(QString::number(barValue(key)));
}

void KeyChart::ensureBars() {
    // Keeps exactly 16 bars keyed 0..15; any other count replaces the data with zeros.
    if (bars_->data()->size() == 16) return;
    QVector<double> keys;
    for (int k = 0; k < 16; ++k) keys.push_back(k);
    bars_->setData(keys, QVector<double>(16, 0.0), true);
}

void KeyChart::setBar(int key, double value) {
    ensureBars();
    // The bars stay ordered by key, so replacing bar k is a change of its value in place.
    auto bar = bars_->data()->begin() + key;
    QCPItemText* mark = marks_[static_cast<std::size_t>(key)];
    // The layered mode skips an unchanged visible bar; whole-chart mode always goes on.
    if (redraw_ == Redraw::changedLayer && bar->value == value && mark->visible()) return;
    const double before = bar->value;
    const bool markShown = mark->visible();
    bar->value = value;
    mark->position->setCoords(key, value);
    mark->setVisible(true);
    if (textsHeld_)
        marksOwed_ |= static_cast<std::uint16_t>(1U << key);
    else
        writeMark(key);
    // A mark shown for the first time has no earlier band to bound it, so the whole layer is
    // redrawn.
    if (markShown)
        keyBandChanged(key, before, value, true);
    else
        liveLayerChanged();
}

void KeyChart::setMarker(QCPGraph* graph, int key, double y) {
    const auto data = graph->data();
    // An unchanged segment is skipped only in the layered mode; the comparisons are exact on
    // doubles.
    if (redraw_ == Redraw::changedLayer && data->size() == 2 &&
        data->constBegin()->key == key - markerHalfWidth && data->constBegin()->value == y &&
        (data->constBegin() + 1)->key == key + markerHalfWidth &&
        (data->constBegin() + 1)->value == y)
        return;
    // wasLine: the graph already had a segment at this key, so its old height bounds the band.
    const bool wasLine = data->size() == 2 && data->constBegin()->key == key - markerHalfWidth;
    const double before = wasLine ? data->constBegin()->value : 0;
    data->clear();
    graph->addData(key - markerHalfWidth, y);
    graph->addData(key + markerHalfWidth, y);
    // A new segment or a hidden graph redraws the whole layer.
    if (!wasLine || !graph->visible()) {
        liveLayerChanged();
        return;
    }
    keyBandChanged(key, before, y, false);
}

void KeyChart::setUpKeyChart() {
    bars_->data()->clear();
    ensureBars();
    for (int k = 0; k < 16; ++k) {
        QCPItemText* mark = marks_[static_cast<std::size_t>(k)];
        mark->position->setCoords(k, 0);
        mark->setText(QStringLiteral("0"));
        mark->setVisible(true);
    }
    for (int k = 0; k < 16; ++k) {
        QPen pen = highestSeries(k)->pen();
        pen.setWidth(2);
        highestSeries(k)->setPen(pen);
    }
    for (int k = 0; k < 16; ++k) {
        QPen pen = thresholdSeries(k)->pen();
        pen.setWidth(3);
        thresholdSeries(k)->setPen(pen);
        // Threshold lines start at 100 and release lines at 70.
        setMarker(thresholdSeries(k), k, 100);
    }
    for (int k = 0; k < 16; ++k) {
        QPen pen = releaseSeries(k)->pen();
        pen.setWidth(3);
        releaseSeries(k)->setPen(pen);
        setMarker(releaseSeries(k), k, 70);
    }
    liveLayerChanged();
}

void KeyChart::drawThresholdMarkers(std::uint8_t key, std::int32_t threshold) {
    // A zero threshold leaves the markers as they are.
    if (threshold == 0) return;
    // 64-bit so that any 32-bit threshold scales without overflow.
    const std::int64_t high = 8 * static_cast<std::int64_t>(threshold);
    // The release line is the high one less a quarter: threshold 20 gives 160 and 120.
    const std::int64_t low = high - high / 4;
    // Thresholds of 25 or more reach the axis top of 200 and are not drawn.
    if (high >= axisTop) return;
    if (key > 15) return;
    setMarker(thresholdSeries(key), key, static_cast<double>(high));
    setMarker(releaseSeries(key), key, static_cast<double>(low));
}

void KeyChart::showKeyValue(int key, std::uint16_t rawValue) {
    if (key < 0 || key > 15) return;
    const auto i = static_cast<std::size_t>(key);
    std::uint32_t value = rawValue;
    // Only a value above the stored highest is capped at 600 and stored; the highest-value marker
    // is drawn at most at the axis top.
    if (state_.keyMaxValue[i] < value) {
        value = std::min(value, highestValueCap);
        state_.keyMaxValue[i] = value;
        const std::uint32_t m = std::min<std::uint32_t>(state_.keyMaxValue[i], axisTop);
        setMarker(highestSeries(key), key, m);
    }
    // The bar and current figure stay within 1..199: raw 0 shows 1, raw 250 shows 199.
    std::uint32_t shown = value;
    if (shown >= axisTop) shown = axisTop - 1;
    if (shown == 0) shown = 1;
    figures_->set(i, state_.keyMaxValue[i], textsHeld_);
    figures_->set(16 + i, shown, textsHeld_);
    setBar(key, shown);
    state_.keyValue[i] = shown;
}

void KeyChart::showTouchAndPins(std::uint16_t touchMask, std::uint16_t pinLevels) {
    touchIndicators_->showMask(touchMask);
    // updateAutoThreshold is a callback that may be unset; each touched key is passed to it.
    if (state_.autoThresholdOn && updateAutoThreshold) {
        for (int k = 0; k < 16; ++k)
            if ((touchMask >> k) & 1U) updateAutoThreshold(k);
    }
    for (int pin = 0; pin < 16; ++pin) {
        const auto i = static_cast<std::size_t>(pin);
        // Only pins whose gpioIsInput low bit is set get their level box updated.
        if ((state_.gpioIsInput[i] & 1U) == 0) continue;
        const bool high = (pinLevels >> pin) & 1U;
        QLineEdit* box = levelBoxes_[i];
        setColourIfChanged(box, high ? levelRed() : touchGreen());
        const QString text = high ? QStringLiteral("  H") : QStringLiteral("  L");
        // The text is set only when it differs, as with the colour.
        if (box->text() != text) box->setText(text);
    }
}

void KeyChart::showKeyTouched(int key, bool touched) {
    touchIndicators_->showKey(key, touched);
}

void KeyChart::resetKeyBars() {
    // Height 1 rather than 0, the same floor showKeyValue applies.
    for (int k = 0; k < 16; ++k) setBar(k, 1);
}

}  // namespace quor
