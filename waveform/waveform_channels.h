#pragma once
// What the waveform window's view, cursors, legend and exports read of the recording: per
// channel, whether its line is shown, the sample numbers it holds and its value at a sample. All
// reads go through here, so the view does not depend on how the lines keep their samples.
//
// Sample numbers are the keys of the chart (see WaveformPlottable): one number per waveform
// report for all channels, so that every channel's value at a number comes from the same report.
// A line's start point (the value it starts at when ticked, or an import's first point) is drawn
// but is no sample; a restart point is the sample of the report that restarted the line.
#include <QColor>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quor {

class TForm3;

class WaveformChannels {
  public:
    static constexpr int count = 16;

    explicit WaveformChannels(const TForm3& form) : form_(form) {}

    bool shown(int k) const;
    // The sample number of the channel's newest point; nothing for an empty line.
    std::optional<std::int64_t> newest(int k) const;
    // The channel's sample at a number; nothing where the channel has none.
    std::optional<std::uint16_t> valueAt(int k, std::int64_t sample) const;
    // One past the newest sample number of the shown lines (0 at least); 0 when none is shown.
    std::size_t shownEnd() const;
    // The newest sample number of the shown lines; nothing when none holds a point.
    std::optional<std::int64_t> shownNewest() const;

    static QString label(int k);
    QColor colour(int k) const;

  private:
    const TForm3& form_;
};

}  // namespace quor
