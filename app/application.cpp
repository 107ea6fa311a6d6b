#include "app/application.h"

#include <QCoreApplication>
#include <chrono>

#include "app/dropped_reports_status.h"
#include "app/language.h"
#include "app/recording_journal.h"
#include "app/report_dispatch.h"
#include "keychart/chart_mouse.h"
#include "keychart/key_chart.h"
#include "keychart/key_chart_image_button.h"
#include "keychart/key_chart_notes.h"
#include "kit/link/kit_link.h"
#include "mainwindow/language_switch.h"
#include "mainwindow/tform1.h"
#include "registers/file_actions.h"
#include "registers/tform2.h"
#include "tuning/key_value_recorder.h"
#include "tuning/touch_margins_window.h"
#include "tuning/tuning_actions.h"
#include "tuning/tuning_guide_window.h"
#include "ui/status_line.h"
#include "ui/window_placement.h"
#include "waveform/pause_mark.h"
#include "waveform/tform3.h"
#include "waveform/waveform_setup_bar.h"
#include "waveform/waveform_stats_panel.h"
#include "waveform/waveform_view.h"
#include "waveform/waveform_window_toggle.h"

namespace quor {

Application::Application(Platform& platform) : platform_(platform) {
    link_ = std::make_unique<KitLink>(state_, platform_);
    form1_ = std::make_unique<TForm1>(state_, platform_, *link_);
    form2_ = std::make_unique<TForm2>(state_, platform_);
    form3_ = std::make_unique<TForm3>(state_, platform_);
    form1_->setOtherForms(form2_.get(), form3_.get());
    // What the main window's actions wrote or read; the red line of dropped reports is below it.
    mainStatus_ = new StatusLine(*form1_, QStringLiteral("mainStatusLine"));
    fileActions_ = std::make_unique<FileActions>(
        *form1_, *form2_, state_, platform_, form1_->keyChart(), form1_->waveformLog(),
        *mainStatus_, [this] { form1_->applyR5RegisterLayout(); });
    if (auto* imageButton = form1_->findChild<KeyChartImageButton*>())
        imageButton->setStatusLine(mainStatus_);
    new LanguageSwitch(*form1_, installedLanguage(*QCoreApplication::instance()), keepLanguage,
                       *mainStatus_);  // a child of the main window
    form3_->setWaveformLog(&form1_->waveformLog());
    recordingJournal_ =
        std::make_unique<RecordingJournal>(form1_->waveformLog(), *form3_, state_, platform_);
    form1_->keyChart().notes().followWaveformWindow(*form3_);
    new PauseMark(*form3_);        // a child of the window
    new WindowPlacement(*form1_);  // a child of the main window
    waveformToggle_ = std::make_unique<WaveformWindowToggle>(*form1_, *form3_, state_, platform_);
    tuningActions_ =
        std::make_unique<TuningActions>(*form1_, state_, platform_, form1_->keyChart());
    chartMouse_ = std::make_unique<ChartMouse>(*form1_, state_, form1_->keyChart());
    dispatch_ = std::make_unique<ReportDispatch>(state_, *form1_, *form2_, *form3_);
    // The live time axis's rate is measured on when reports reached the reader, not on when a
    // run of them was decoded: runs come every 16 ms, which would skew a one-second measurement.
    form3_->view().setClock([this] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   dispatch_->currentArrival().time_since_epoch())
            .count();
    });
    addTuningTools();
    link_->setReportHandler([this] { dispatch_->decodeCurrentReport(link_->reportArrival()); });
    link_->setRunHandlers([this] { form1_->keyChart().holdTexts(true); },
                          [this] { form1_->keyChart().holdTexts(false); });
    droppedStatus_ = std::make_unique<DroppedReportsStatus>(*form1_);
    link_->setDroppedReportsSink([this](std::uint64_t dropped) { droppedStatus_->show(dropped); });
    link_->setDecodingEnabled(true);
}

// Key-value recording, touch margins and the tuning guide on the main window; statistics and the
// recorded set-up on the waveform window. They follow the live reports through the dispatch.
void Application::addTuningTools() {
    keyValueRecorder_ = new KeyValueRecorder(*form1_, state_, platform_);
    touchMargins_ = new TouchMarginsWindow(*form1_, state_, platform_);
    tuningGuide_ = new TuningGuideWindow(*form1_, state_, platform_);
    waveformStats_ = attachStatsPanel(*form3_, platform_);
    waveformSetUp_ = new WaveformSetUpBar(*form3_, state_);
    waveformSetUp_->applySetUp = [this](const WaveformSetUp& setUp) {
        fileActions_->importSetUp(setUp.chipCode, setUp.busAddress, setUp.registerImage);
    };
    dispatch_->keyValuesShown = [this](std::uint16_t touchMask,
                                       ReportDispatch::ArrivalTime arrival) {
        keyValueRecorder_->onKeyValuesReport(touchMask, arrival);
        touchMargins_->onKeyValuesReport(touchMask);
        tuningGuide_->onKeyValuesReport(touchMask, arrival);
    };
    dispatch_->waveformLogged = [this] { form3_->noteReportLogged(); };
}

Application::~Application() {
    // The reader goes first: no report may reach a window being destroyed.
    link_->shutdown();
    link_->setDroppedReportsSink({});
    dispatch_->keyValuesShown = nullptr;
    dispatch_->waveformLogged = nullptr;
    fileActions_.reset();
    chartMouse_.reset();
    tuningActions_.reset();
    waveformToggle_.reset();
    recordingJournal_.reset();
    form3_.reset();
    form2_.reset();
    form1_.reset();
    link_.reset();
}

}  // namespace quor
