/*
 * Builds the waveform window. Widgets and behaviours come first, so Chart1 and Panel1 exist before
 * the view, the status lines and the import bar are attached. StatusRowsRoom watches the two
 * status labels and widens the time axis padding by the rows they cover. steadyNowNs is the
 * default arrival clock for the report rate meter.
 */
#include "waveform/tform3.h"

#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <algorithm>
#include <vector>

#include "ui/status_line.h"
#include "ui/warning_status_line.h"
#include "ui/window_teardown.h"
#include "waveform/waveform_exports.h"
#include "waveform/waveform_import_bar.h"
#include "waveform/waveform_view.h"

namespace quor {
namespace {

// The status lines lie over the chart's bottom edge. While one is shown the time axis keeps the
// rows it covers blank, so that the tick labels do not run through its text.
class StatusRowsRoom : public QObject {
  public:
    StatusRowsRoom(QWidget& window, QCPAxis& axis, std::vector<QLabel*> lines)
        : QObject(&window),
          window_(window),
          axis_(axis),
          basePadding_(axis.padding()),
          lines_(std::move(lines)) {
        for (QLabel* line : lines_) line->installEventFilter(this);
    }

  protected:
    // Showing, hiding or moving a label changes the rows it covers, so each of these events
    // refits.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent ||
            event->type() == QEvent::Move)
            fit();
        return QObject::eventFilter(watched, event);
    }

  private:
    void fit() {
        int room = 0;
        for (const QLabel* line : lines_) {
            // Room is the distance from a shown label's top to the window's bottom, and the
            // largest one wins. For example, a 600-high window with a label at y 576 adds 24 to
            // the padding.
            if (!line->isHidden()) room = std::max(room, window_.height() - line->y());
        }
        // An unchanged padding skips the replot, so repeated events cost nothing.
        if (axis_.padding() == basePadding_ + room) return;
        axis_.setPadding(basePadding_ + room);
        axis_.parentPlot()->replot(QCustomPlot::rpQueuedReplot);
    }

    QWidget& window_;
    QCPAxis& axis_;
    // The axis padding as it was at construction, before any status line took room.
    const int basePadding_;
    std::vector<QLabel*> lines_;
};

std::int64_t steadyNowNs() {
    // A function-local static, so every caller shares one timer, started on the first call.
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.nsecsElapsed();
}

}  // namespace

TForm3::TForm3(SessionState& state, Platform& platform, QWidget* parent)
    : QWidget(parent), state_(state), platform_(platform), arrivalClock_(steadyNowNs) {
    setObjectName(QStringLiteral("Form3"));
    buildWidgets();
    connectBehaviours();
    view_ = new WaveformView(*this, state_, platform_);
    droppedReportsLine_ =
        new WarningStatusLine(*this, QStringLiteral("droppedWaveformReportsLabel"));
    fileStatus_ = new StatusLine(*this, QStringLiteral("waveformFileStatusLabel"));
    new StatusRowsRoom(*this, *Chart1->xAxis, {droppedReportsLine_->label(), fileStatus_->label()});
    // Exports report what they wrote on fileStatus_, so this waits until that line exists.
    view_->exports().setStatusLine(fileStatus_);
    // The bar's way back to live runs the same code as the window's own back-to-live action.
    importBar_ = new WaveformImportBar(*this, *Panel1, [this] { BackToLiveButtonClick(); });
}

TForm3::~TForm3() {
    endBehaviours(*this);
}

void TForm3::setImportedReportRate(std::optional<double> reportsPerSecond) {
    view_->setImportedReportRate(reportsPerSecond);
}

}  // namespace quor
