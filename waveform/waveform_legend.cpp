/*
 * Builds the chart legend from custom items, one per shown channel, each drawing a coloured stroke
 * and its label with the legend's font, icon size and padding. update rebuilds the items only on
 * its first call or when the list of shown labels changed, and clearing the legend also removes
 * QCustomPlot's automatic entries. setShown and shown pass straight through to the legend's
 * visibility.
 */
#include "waveform/waveform_legend.h"

#include <qcustomplot.h>

namespace quor {
namespace {

// A legend entry that is not tied to a plottable: the channel lines keep their series names,
// the legend shows the channel labels.
class ChannelLegendItem : public QCPAbstractLegendItem {
  public:
    // Not selectable, so clicks on the legend select nothing.
    ChannelLegendItem(QCPLegend* legend, QString text, QColor colour)
        : QCPAbstractLegendItem(legend), text_(std::move(text)), colour_(std::move(colour)) {
        setSelectable(false);
    }

  protected:
    // The row is as tall as the larger of font and icon; a 2 px stroke crosses the icon width at
    // mid-height, and the text follows after the padding, centred vertically.
    void draw(QCPPainter* painter) override {
        const QSize icon = mParentLegend->iconSize();
        painter->setFont(mParentLegend->font());
        const QFontMetrics metrics(mParentLegend->font());
        const int height = qMax(metrics.height(), icon.height());
        const double middle = mRect.y() + height / 2.0;
        painter->setPen(QPen(colour_, 2));
        painter->drawLine(QLineF(mRect.x(), middle, mRect.x() + icon.width(), middle));
        painter->setPen(QPen(mParentLegend->textColor()));
        painter->drawText(QRectF(mRect.x() + icon.width() + mParentLegend->iconTextPadding(),
                                 mRect.y(), metrics.horizontalAdvance(text_) + 2, height),
                          Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

    // Mirrors draw's geometry plus margins: icon 32x18, padding 7, text advance 40, font height 15
    // and 2 px margins give 85 by 22.
    QSize minimumOuterSizeHint() const override {
        const QFontMetrics metrics(mParentLegend->font());
        const QSize icon = mParentLegend->iconSize();
        QSize size(
            icon.width() + mParentLegend->iconTextPadding() + metrics.horizontalAdvance(text_) + 2,
            qMax(metrics.height(), icon.height()));
        size.rwidth() += mMargins.left() + mMargins.right();
        size.rheight() += mMargins.top() + mMargins.bottom();
        return size;
    }

  private:
    QString text_;
    QColor colour_;
};

}  // namespace

WaveformLegend::WaveformLegend(QCustomPlot& chart) : chart_(chart) {}

void WaveformLegend::setShown(bool shown) {
    chart_.legend->setVisible(shown);
}

bool WaveformLegend::shown() const {
    return chart_.legend->visible();
}

void WaveformLegend::update(const WaveformChannels& channels) {
    QStringList labels;
    for (int k = 0; k < WaveformChannels::count; ++k) {
        if (channels.shown(k)) labels << WaveformChannels::label(k);
    }
    // Only the labels decide a rebuild, so the same shown set with changed colours keeps the
    // existing items.
    if (built_ && labels == labels_) return;
    // built_ forces the first call to rebuild even with no channel shown, which clears the chart's
    // own entries.
    built_ = true;
    labels_ = labels;
    // Also drops the entries the chart made for its plottables.
    chart_.legend->clearItems();
    // Items follow channel order, the same order as labels_, so labels() matches them top to
    // bottom.
    for (int k = 0; k < WaveformChannels::count; ++k) {
        if (!channels.shown(k)) continue;
        // The legend takes ownership of each new item.
        chart_.legend->addItem(
            new ChannelLegendItem(chart_.legend, WaveformChannels::label(k), channels.colour(k)));
    }
}

}  // namespace quor
