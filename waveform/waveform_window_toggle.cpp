/*
 * Flips the session's live-view flag on each click of the main window's button: on start it clears
 * the window's channel mask, sends the waveform start command, waits commandSettleMs and shows the
 * window; on stop it sends the key-values command, waits, clears the mask and hides the window.
 */
#include "waveform/waveform_window_toggle.h"

#include <QPushButton>

#include "kit/core/frames.h"
#include "ui/find_child.h"
#include "waveform/tform3.h"

namespace quor {

WaveformWindowToggle::WaveformWindowToggle(QWidget& mainWindow, TForm3& waveformWindow,
                                           SessionState& state, Platform& platform)
    : waveformWindow_(waveformWindow),
      state_(state),
      platform_(platform),
      button_(requireChild<QPushButton>(mainWindow, QStringLiteral("Button3"))) {
    connect(button_, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void WaveformWindowToggle::Button3Click() {
    state_.liveViewOn = state_.liveViewOn == 0 ? 1 : 0;
    if (state_.liveViewOn == 1) {
        waveformWindow_.channelMask = 0;
        sendCommand(state_, command::waveformStart);
        // The pause comes before showing, so no frame follows the start command too soon.
        platform_.pause->milliseconds(commandSettleMs);
        waveformWindow_.show();
    } else {
        sendCommand(state_, command::keyValues);
        platform_.pause->milliseconds(commandSettleMs);
        waveformWindow_.channelMask = 0;
        waveformWindow_.hide();
    }
}

}  // namespace quor
