#pragma once
// The waveform chart's legend: the label and colour of each shown channel, in the chart's top
// right corner. Hidden at first, as the chart has always been drawn; the user shows and hides it.
#include <QString>
#include <QStringList>

#include "waveform/waveform_channels.h"

class QCustomPlot;

namespace quor {

class WaveformLegend {
  public:
    explicit WaveformLegend(QCustomPlot& chart);

    void setShown(bool shown);
    bool shown() const;
    // Rebuilds the entries when the set of shown channels changed.
    void update(const WaveformChannels& channels);
    // The entries' labels, top to bottom.
    QStringList labels() const { return labels_; }

  private:
    QCustomPlot& chart_;
    QStringList labels_;
    bool built_ = false;
};

}  // namespace quor
