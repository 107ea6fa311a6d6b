#pragma once
// The application object: the session state, the link to the kit and the three windows, made in
// start-up order. Tests build it on a virtual kit with scripted platform seams.
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <optional>

#include "app/command_line.h"
#include "base/platform.h"
#include "base/session_state.h"
#include "virtualkit/board_file.h"

class QApplication;

namespace quor {

class KitLink;
class TForm1;
class TForm2;
class TForm3;
class ReportDispatch;
class FileActions;
class WaveformWindowToggle;
class TuningActions;
class ChartMouse;
class DroppedReportsStatus;
class KeyValueRecorder;
class TouchMarginsWindow;
class TuningGuideWindow;
class WaveformSetUpBar;
class WaveformStatsPanel;
class StatusLine;
class RecordingJournal;

class Application {
  public:
    // Makes the main window (its start-up includes the first connection attempt), then the
    // register window, then the waveform window; only then are kit reports applied.
    explicit Application(Platform& platform);
    ~Application();

    SessionState& state() { return state_; }
    KitLink& link() { return *link_; }
    TForm1& form1() { return *form1_; }
    TForm2& form2() { return *form2_; }
    TForm3& form3() { return *form3_; }
    ReportDispatch& dispatch() { return *dispatch_; }
    FileActions& fileActions() { return *fileActions_; }
    // Tuning tools; the windows own them.
    KeyValueRecorder& keyValueRecorder() { return *keyValueRecorder_; }
    TouchMarginsWindow& touchMargins() { return *touchMargins_; }
    TuningGuideWindow& tuningGuide() { return *tuningGuide_; }
    WaveformSetUpBar& waveformSetUp() { return *waveformSetUp_; }
    WaveformStatsPanel& waveformStats() { return *waveformStats_; }
    // The main window's line saying what its file actions wrote or read.
    StatusLine& mainStatus() { return *mainStatus_; }
    // The waveform log's journal: its folder (the system's temporary folder until one is given)
    // and the offer of journals left behind.
    RecordingJournal& recordingJournal() { return *recordingJournal_; }

  private:
    void addTuningTools();

    SessionState state_;
    Platform& platform_;
    std::unique_ptr<KitLink> link_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<ReportDispatch> dispatch_;
    std::unique_ptr<FileActions> fileActions_;
    std::unique_ptr<WaveformWindowToggle> waveformToggle_;
    std::unique_ptr<TuningActions> tuningActions_;
    std::unique_ptr<ChartMouse> chartMouse_;
    std::unique_ptr<DroppedReportsStatus> droppedStatus_;
    std::unique_ptr<RecordingJournal> recordingJournal_;
    KeyValueRecorder* keyValueRecorder_ = nullptr;
    TouchMarginsWindow* touchMargins_ = nullptr;
    TuningGuideWindow* tuningGuide_ = nullptr;
    WaveformSetUpBar* waveformSetUp_ = nullptr;
    WaveformStatsPanel* waveformStats_ = nullptr;
    StatusLine* mainStatus_ = nullptr;  // a child of the main window
};

// The process: reads the command line; prints help or the version, reports a bad command line
// (exit 2) or runs a subcommand, all without a display; otherwise picks the real or the virtual
// kit, runs the windows and returns 0 (also after an error shown in a box).
int runApplication(int argc, char** argv);

// The windowed run's QApplication: an exception escaping a window behaviour ends the run with
// an error box. Window titles reach the platform exactly as the windows set them.
std::unique_ptr<QApplication> makeGuiApplication(int& argc, char** argv);

// Everything of runApplication but the windowed run, for the command line's tests: returns the
// exit code, or -1 when the command line asks for the windows.
int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The virtual kit's panel for a windowed run: the --virtual-board file read and parsed, or the
// default panel without one. nullopt after one error line on `err` naming the file.
std::optional<virtualkit::BoardDescription> loadVirtualBoard(const RunOptions& options,
                                                             QTextStream& err);

}  // namespace quor
