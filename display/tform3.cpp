/*
 * Builds the waveform window: its widgets and connections first, then the view, the two status
 * lines and the import bar, all made with this window as their form. The file status line is
 * handed to the view's exports, and the import bar calls back into BackToLiveButtonClick.
 */
#include "display/tform3.h"

#include <QFrame>

#include "display/waveform_exports.h"
#include "display/waveform_import_bar.h"
#include "display/waveform_view.h"
#include "ui/status_line.h"
#include "ui/warning_status_line.h"
#include "ui/window_teardown.h"

namespace quor {

TForm3::TForm3(SessionState& state, Platform& platform, QWidget* parent)
    : QWidget(parent), state_(state), platform_(platform) {
    setObjectName(QStringLiteral("Form3"));
    buildWidgets();
    connectBehaviours();
    view_ = new WaveformView(*this, state_, platform_);
    droppedReportsLine_ =
        new WarningStatusLine(*this, QStringLiteral("droppedWaveformReportsLabel"));
    fileStatus_ = new StatusLine(*this, QStringLiteral("waveformFileStatusLabel"));
    view_->exports().setStatusLine(fileStatus_);
    // Panel1 is dereferenced here, so buildWidgets() must already have set it.
    importBar_ = new WaveformImportBar(*this, *Panel1, [this] { BackToLiveButtonClick(); });
}

TForm3::~TForm3() {
    endBehaviours(*this);
}

void TForm3::setImportedReportRate(std::optional<double> reportsPerSecond) {
    view_->setImportedReportRate(reportsPerSecond);
}

}  // namespace quor
