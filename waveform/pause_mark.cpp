/*
 * Keeps the pause button's held-down look and a red text mark on the chart in step with the
 * window's displayPaused. The constructor builds the mark hidden and makes the button checkable.
 * It then calls follow once at start and after every click. follow replots only when the mark's
 * visibility changes.
 */
#include "waveform/pause_mark.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QPushButton>

#include "waveform/tform3.h"

namespace quor {

QString PauseMark::markText() {
    return QCoreApplication::translate("PauseMark", "已暂停");
}

PauseMark::PauseMark(TForm3& waveformWindow) : QObject(&waveformWindow), window_(waveformWindow) {
    QCustomPlot* chart = window_.Chart1;
    mark_ = new QCPItemText(chart);
    mark_->setObjectName(QStringLiteral("Chart1PauseMark"));
    mark_->setLayer(QStringLiteral("overlay"));
    mark_->setClipToAxisRect(false);
    mark_->position->setType(QCPItemPosition::ptAxisRectRatio);
    // Ratio coordinates of the axis rect: 98% across and 2% down, whatever the axis ranges. With
    // right/top alignment the text's top-right corner sits there.
    mark_->position->setCoords(0.98, 0.02);
    mark_->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
    mark_->setText(markText());
    QFont font = mark_->font();
    font.setBold(true);
    font.setPixelSize(16);
    mark_->setFont(font);
    mark_->setColor(Qt::white);
    mark_->setBrush(QColor(192, 0, 0));
    mark_->setPadding(QMargins(8, 3, 8, 3));
    mark_->setVisible(false);

    // A held-down look for the pause; the click itself still runs the window's own behaviour,
    // which is connected first, so the state read here is the new one.
    QPushButton* pause = window_.Button(2);
    // A checkable button toggles itself on click; follow then sets the check from displayPaused,
    // so the button cannot drift from the flag.
    pause->setCheckable(true);
    connect(pause, &QPushButton::clicked, this, [this] { follow(); });
    // Matches the button and mark to the pause state the window has at construction.
    follow();
}

void PauseMark::follow() {
    const bool paused = window_.displayPaused != 0;
    window_.Button(2)->setChecked(paused);
    // The button is always set, but an unchanged mark needs no replot.
    if (mark_->visible() == paused) return;
    mark_->setVisible(paused);
    window_.Chart1->replot(QCustomPlot::rpQueuedReplot);
}

bool PauseMark::markShown() const {
    return mark_->visible();
}

}  // namespace quor
