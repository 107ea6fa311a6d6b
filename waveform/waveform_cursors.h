#pragma once
// The waveform chart's two cursors: vertical lines at whole samples and a readout in the chart's
// top-left corner with their times, the time between them, and each shown channel's value at
// each cursor with the difference. Being chart items, they appear in image exports too.
#include <QString>
#include <array>
#include <optional>

#include "waveform/waveform_channels.h"

class QCustomPlot;
class QCPItemStraightLine;
class QCPItemText;

namespace quor {

class WaveformCursors {
  public:
    explicit WaveformCursors(QCustomPlot& chart);

    void setShown(bool shown);
    bool shown() const { return shown_; }
    void setPosition(int which, double x);
    double position(int which) const { return positions_.at(static_cast<std::size_t>(which)); }
    bool placed() const { return placed_; }

    // Moves the lines and rewrites the readout for the channels and rate of now.
    void update(const WaveformChannels& channels, std::optional<double> rate);
    QString readout() const { return readout_; }

    // The readout of two cursor positions, one line for the times and one per shown channel.
    static QString readoutText(const WaveformChannels& channels, std::optional<double> rate,
                               double a, double b);

  private:
    QCustomPlot& chart_;
    std::array<QCPItemStraightLine*, 2> lines_{};
    QCPItemText* text_ = nullptr;
    std::array<double, 2> positions_{};
    bool shown_ = false;
    bool placed_ = false;
    QString readout_;
};

}  // namespace quor
