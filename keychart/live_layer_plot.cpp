#include "keychart/live_layer_plot.h"

#include <QPaintEvent>

namespace quor {
namespace {

// QCustomPlot draws a layer only into its picture. Drawing it onto another painter uses the
// layer's own drawing (visibility, clipping and antialiasing per item), reached through the
// usual pointer-to-member route to a protected member.
struct LayerDrawing : QCPLayer {
    static void drawOnto(QCPLayer& layer, QCPPainter& painter) {
        (layer.*(&LayerDrawing::draw))(&painter);
    }
};

}  // namespace

LiveLayerPlot::LiveLayerPlot(QWidget* parent) : QCustomPlot(parent) {
    // A full replot redraws every picture; the top layer alone never touches the lower ones.
    // The replot may paint the widget itself before it announces its end (and a frame may be
    // painted between its end and the next paint), so the merged picture is stale from the
    // replot's start: a paint must never show new bars over the axes of the old layout.
    connect(this, &QCustomPlot::beforeReplot, this, [this] { lowerStale_ = true; });
}

bool LiveLayerPlot::canPaintDirectly() const {
    if (mPaintBuffers.size() < 2 || mOpenGl) return false;
    if (mBackgroundBrush.style() != Qt::SolidPattern || !mBackgroundBrush.isOpaque()) return false;
    const QCPLayer* top = mLayers.isEmpty() ? nullptr : mLayers.last();
    return top != nullptr && top->mode() == QCPLayer::lmBuffered;
}

void LiveLayerPlot::showTopLayer() {
    showTopLayer(rect());
}

void LiveLayerPlot::showTopLayer(const QRegion& region) {
    if (canPaintDirectly()) {
        update(region);
    } else if (!mLayers.isEmpty()) {
        mLayers.last()->replot();
    }
}

void LiveLayerPlot::mergeLowerPictures() {
    const QSize pixels = mViewport.size() * mBufferDevicePixelRatio;
    if (lower_.size() != pixels) lower_ = QPixmap(pixels);
    lower_.setDevicePixelRatio(mBufferDevicePixelRatio);
    lower_.fill(mBackgroundBrush.color());
    {
        QCPPainter painter(&lower_);
        drawBackground(&painter);
        for (qsizetype i = 0; i + 1 < mPaintBuffers.size(); ++i)
            mPaintBuffers.at(i)->draw(&painter);
    }
    lowerStale_ = false;
    ++merges_;
}

void LiveLayerPlot::paintEvent(QPaintEvent* event) {
    if (!canPaintDirectly()) {
        QCustomPlot::paintEvent(event);
        return;
    }
    if (lowerStale_ || lower_.size() != mViewport.size() * mBufferDevicePixelRatio)
        mergeLowerPictures();
    QCPPainter painter(this);
    if (!painter.isActive()) return;
    painter.drawPixmap(0, 0, lower_);
    LayerDrawing::drawOnto(*mLayers.last(), painter);
    ++directPaints_;
}

}  // namespace quor
