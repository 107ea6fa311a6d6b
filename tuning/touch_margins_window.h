#pragma once
// "触摸余量" on the main window: per key the lowest value of its presses and the highest while it
// was idle, each from the steady part only (the finger's rise and fall are left out, see
// tuning/core/touch_runs.h), against its threshold marker (8 x threshold), the detection and
// false-detection margins, and a suggested threshold in the middle of the gap.
// Live (every key-values report since the window was reset) or from a key-value recording.
//
// Suggestions are applied per key or all at once through the threshold boxes themselves: the
// box gets the value and an Enter, so the threshold takes the same path, rules and frames as one
// typed by hand. A key whose box is disabled on the selected model is left alone.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "base/platform.h"
#include "base/session_state.h"
#include "tuning/core/touch_margins.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quor {

class TouchMarginsWindow : public QWidget {
    Q_OBJECT
  public:
    TouchMarginsWindow(QWidget& mainWindow, SessionState& state, Platform& platform);
    ~TouchMarginsWindow() override;

    // Called once per key-values report, after the key chart showed it.
    void onKeyValuesReport(std::uint16_t touchMask);

    // Starts the live margins afresh.
    void resetLive();
    // Shows the margins of a recording instead of the live ones; false (with a message) when
    // the file is not a readable recording.
    bool loadRecording(const QString& path);
    void loadRecordingFromDialog();

    // The current margins, as shown.
    KeyMargin margin(int key) const;
    int keyCount() const;
    // Applies the key's suggestion; false when it has none or its box is disabled.
    bool applySuggestion(int key);
    // Applies every suggestion that can be applied; returns how many.
    int applyAll();

    void refresh();
    QTableWidget* table() const { return table_; }
    QLabel* sourceLabel() const { return source_; }
    QPushButton* openButton() const { return openButton_; }

  private:
    const TouchMarginTracker& tracker() const;

    QWidget& mainWindow_;
    SessionState& state_;
    Platform& platform_;
    TouchMarginTracker live_;
    std::optional<TouchMarginTracker> recorded_;
    int recordedKeyCount_ = 0;
    QString recordingPath_;
    QString dialogFileName_;
    QPushButton* openButton_;
    QLabel* source_;
    QTableWidget* table_;
};

}  // namespace quor
