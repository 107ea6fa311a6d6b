#pragma once
// Marks the ticked channels that live reports do not feed, so that they do not pass for live
// lines: after the window was hidden and shown again (the boxes keep their ticks, the channels
// are fed again only once unticked and ticked), and on single-key chips every channel but the
// streamed one. The box's text turns grey and italic and gets a tooltip, and a note on the chart
// names the channels with the remedy. Imported lines are not fed and not marked.
#include <QString>
#include <cstdint>

#include "base/session_state.h"

class QCustomPlot;
class QCPItemText;

namespace quor {

class TForm3;

class UnfedChannelMarks {
  public:
    UnfedChannelMarks(TForm3& form, const SessionState& state, QCustomPlot& chart);

    // True when the box of channel k is ticked for live data that no report will bring.
    bool unfed(int k) const;
    // Applies the marks to the boxes and the chart note for the state of now.
    void refresh();
    bool marked(int k) const { return (markedMask_ >> k & 1U) != 0; }
    QString note() const;

    // The hint each marked box shows.
    static QString hint();

  private:
    TForm3& form_;
    const SessionState& state_;
    QCPItemText* note_ = nullptr;
    std::uint32_t markedMask_ = 0;
};

}  // namespace quor
