#pragma once
// "录制键值" on the main window: records the live key values to a CSV file, one row per
// key-values report (the report's arrival since the start, each key's display value and touch bit:
// reports the reader handed over apart keep their own times even when shown together). While it
// records the button is red and reads "● 停止录制". Rows stream to disk; a write error stops the
// recording, keeps what was written and says so.
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/platform.h"
#include "base/session_state.h"
#include "tuning/core/key_value_recording.h"

class QPushButton;
class QWidget;

namespace quor {

class KeyValueRecorder : public QObject {
    Q_OBJECT
  public:
    KeyValueRecorder(QWidget& mainWindow, SessionState& state, Platform& platform);
    ~KeyValueRecorder() override;

    // The button: starts (after the save dialog) or stops.
    void toggle();
    bool start(const QString& path);
    void stop();
    bool recording() const { return writer_ != nullptr; }

    // Called once per key-values report, after the key chart showed it, with the time the reader
    // handed the report over.
    void onKeyValuesReport(std::uint16_t touchMask, std::chrono::steady_clock::time_point arrival);

    // Seconds on the steady clock that reports' arrival times are on (tests replace it).
    std::function<double()> steadySeconds;
    // Tests write through a failing output instead of a file.
    std::function<std::unique_ptr<RecordingOutput>(const QString& path, std::string& error)>
        openOutput;

    QPushButton* button() const { return button_; }

  private:
    void showRecording(bool on);
    void stopAfterError();

    SessionState& state_;
    Platform& platform_;
    QPushButton* button_;
    std::unique_ptr<KeyValueRecordingWriter> writer_;
    double startSeconds_ = 0;
    QString path_;
    QString dialogFileName_;
};

}  // namespace quor
