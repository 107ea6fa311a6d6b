#pragma once
// The main window's "查看实时值" button: opens the waveform window and starts the kit's waveform
// stream, or stops the stream and hides the window. The window keeps its ticks and lines; a
// ticked channel is fed again only after it is unticked and ticked once more.
#include <QObject>

#include "base/platform.h"
#include "base/session_state.h"

class QPushButton;
class QWidget;

namespace quor {

class TForm3;

class WaveformWindowToggle : public QObject {
    Q_OBJECT
  public:
    // mainWindow holds Button3, whose clicks this connects.
    WaveformWindowToggle(QWidget& mainWindow, TForm3& waveformWindow, SessionState& state,
                         Platform& platform);

    void Button3Click();

    // The kit needs this long after the start or stop command before the next frame.
    static constexpr int commandSettleMs = 20;

  private:
    TForm3& waveformWindow_;
    SessionState& state_;
    Platform& platform_;
    QPushButton* button_;
};

}  // namespace quor
