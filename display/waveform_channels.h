#pragma once
// What the waveform window's view, cursors, legend and exports read of the recording: per
// channel, whether its line is shown, its length and its value at a sample. All reads go through
// here, so the view does not depend on how the lines keep their samples.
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
    // Sample positions 0 .. length - 1.
    std::size_t length(int k) const;
    // The channel's sample at x, nothing past its end.
    std::optional<std::uint16_t> valueAt(int k, std::size_t x) const;
    // The longest shown line; 0 when none is shown.
    std::size_t shownLength() const;

    static QString label(int k);
    QColor colour(int k) const;

  private:
    const TForm3& form_;
};

}  // namespace quor
