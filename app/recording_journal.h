#pragma once
// The waveform recording's journal on the application's side: a timer that lets the log write
// its last reports and keeps the recording's set-up in the journal, and the offer, at start, of
// the journals that runs which did not end normally left behind.
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/platform.h"
#include "base/session_state.h"

namespace quor {

class TForm3;
class WaveformLog;

class RecordingJournal : public QObject {
    Q_OBJECT
  public:
    // How often the log is asked to write what waited long enough, and the set-up refreshed.
    static constexpr int tickMs = 250;
    static constexpr int setUpEveryTicks = 40;
    static constexpr int defaultKeepDays = 7;

    RecordingJournal(WaveformLog& log, TForm3& waveformWindow, const SessionState& state,
                     Platform& platform);

    // Where journals go and are looked for; the log's own folder follows.
    void useFolder(std::filesystem::path folder);
    const std::filesystem::path& folder() const { return folder_; }

    // Asks about each journal left behind in the folder, oldest first: open it in the waveform
    // window (only one; the log takes it over), discard it, or keep it for later. Journals older
    // than `keepDays` are not offered to open but listed together, to be deleted or kept.
    void offerLeftBehind(int keepDays = defaultKeepDays);

    // One tick of the timer (tests call it without waiting).
    void tick();

  private:
    bool open(const std::filesystem::path& path);
    QString describe(const std::filesystem::path& path, QString& problem) const;

    WaveformLog& log_;
    TForm3& window_;
    const SessionState& state_;
    Platform& platform_;
    std::filesystem::path folder_;
    QTimer timer_;
    int ticks_ = 0;
    std::optional<std::int64_t> recordingStart_;
};

}  // namespace quor
