#pragma once
// The waveform window's set-up line: saving data also writes the set-up sidecar, importing data
// reads it, shows the set-up, labels the time axis in seconds at the recorded rate and offers to
// apply the set-up. The chip and the session change only when the user applies it; a missing or
// malformed sidecar leaves the chip settings as they are and says so on the line.
//
// The window's save asks of() for the bar and goes through prepareSave() and afterSave(), and
// tells what they return; its import calls dataImported once a file gave data, and
// importDismissed when the imported data leave the chart. The bar is a child of the window.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "base/session_state.h"
#include "waveform/waveform_setup.h"

class QLabel;
class QPushButton;
class QWidget;
class QElapsedTimer;

namespace quor {

class TForm3;

class WaveformSetUpBar : public QObject {
    Q_OBJECT
  public:
    WaveformSetUpBar(TForm3& window, const SessionState& state);
    ~WaveformSetUpBar() override;

    // The window's bar, or nullptr on a window without one.
    static WaveformSetUpBar* of(QWidget& window);
    // Hooks for the window's import; they do nothing on a window without a bar.
    static void dataImported(QWidget& window, const QString& dataPath);
    static void importDismissed(QWidget& window);
    // A recording taken back after a crash is shown: its set-up is what the recording kept.
    static void setUpRecovered(QWidget& window, const QByteArray& setUpJson, const QString& label);

    // Before the data file is written: prepares its sidecar. False when the save must not go
    // on, with the message that says why (the data file and the old sidecar stay as they are).
    bool prepareSave(SidecarSave& sidecar, QString& refusal);
    // What became of the sidecar: a phrase for the window's line about the save ("" when there
    // is none), or a warning worth a box (an old sidecar removed or left behind).
    struct SaveNotes {
        QString note;
        QString warning;
    };
    // After the data file was written: the sidecar with the set-up now, or none. The line keeps
    // showing the imported set-up, if any.
    SaveNotes afterSave(SidecarSave& sidecar);
    void afterImport(const QString& dataPath);
    void useSetUp(const std::variant<WaveformSetUp, SidecarError>& setUp, const QString& where);

    // Applies a set-up the way a project import does; installed by the composition root.
    std::function<void(const WaveformSetUp&)> applySetUp;
    // Seconds on a steady clock and milliseconds since 1970 (tests replace them): the window's
    // rate meter reads them as each report is logged, for the rate and start time saved here.
    std::function<double()> steadySeconds;
    std::function<qint64()> wallClockMs;
    // The file operations of the sidecar's save (tests replace them).
    SidecarFileCalls sidecarFileCalls;

    const std::optional<WaveformSetUp>& importedSetUp() const { return imported_; }
    QLabel* statusLine() const { return status_; }
    QPushButton* applyButton() const { return apply_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showStatus(const QString& text);
    void forgetImport();
    void useRateForTimeAxis(std::optional<double> rate);
    void place();
    void applyClicked();

    TForm3& window_;
    const SessionState& state_;
    QWidget* bar_;
    QLabel* status_;
    QPushButton* apply_;
    std::optional<WaveformSetUp> imported_;
};

}  // namespace quor
