/*
 * Decides for each channel whether its ticked box shows a line that no live report will feed, then
 * marks those boxes and puts a note on the chart. unfed() reads the box ticks, the form's
 * channelMask and the session state. refresh() collects the results into a bit mask and restyles
 * only the boxes whose mark changed. The note lists the labels of the marked channels and is
 * hidden when none is marked.
 */
#include "waveform/waveform_unfed_marks.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QCoreApplication>

#include "waveform/tform3.h"
#include "waveform/waveform_channels.h"

namespace quor {
namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("UnfedChannelMarks", text);
}

// The last channel a single-key report feeds, by chip code.
int lastSingleFedChannel(std::uint8_t chipCode) {
    // Chip code 4 feeds channels up to 11; any other code feeds channels up to 7.
    return chipCode == 4 ? 11 : 7;
}

}  // namespace

UnfedChannelMarks::UnfedChannelMarks(TForm3& form, const SessionState& state, QCustomPlot& chart)
    : form_(form), state_(state) {
    note_ = new QCPItemText(&chart);
    note_->position->setType(QCPItemPosition::ptAxisRectRatio);
    note_->position->setCoords(0.01, 0.99);
    note_->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    note_->setPadding(QMargins(4, 2, 4, 2));
    note_->setColor(QColor(150, 60, 0));
    note_->setBrush(QBrush(QColor(255, 248, 220, 230)));
    note_->setPen(QPen(QColor(200, 150, 60)));
    note_->setSelectable(false);
    note_->setVisible(false);
}

QString UnfedChannelMarks::hint() {
    return translated(QT_TRANSLATE_NOOP("UnfedChannelMarks",
                                        "此通道已勾选，但没有在更新。取消勾选后再勾选即可恢复。"));
}

bool UnfedChannelMarks::unfed(int k) const {
    // Unticked boxes and imported data are never marked, whatever the masks say.
    if (!form_.CheckBox(k + 1)->isChecked() || state_.showingImportedData != 0) return false;
    if ((form_.channelMask >> k & 1U) == 0) return true;
    // A channel that is set in the mask is still unfed under the single-key choice when it lies
    // past the last fed channel. With chip code 4, k 12 is marked and k 11 is not.
    return state_.r5qSelected == 1 && k > lastSingleFedChannel(state_.chipCode);
}

QString UnfedChannelMarks::note() const {
    QStringList labels;
    for (int k = 0; k < WaveformChannels::count; ++k) {
        if (marked(k)) labels << WaveformChannels::label(k);
    }
    if (labels.isEmpty()) return {};
    return translated(QT_TRANSLATE_NOOP("UnfedChannelMarks",
                                        "未在更新的通道: %1（取消勾选后再勾选即可恢复）"))
        .arg(labels.join(QLatin1Char(' ')));
}

void UnfedChannelMarks::refresh() {
    std::uint32_t mask = 0;
    for (int k = 0; k < WaveformChannels::count; ++k) {
        if (unfed(k)) mask |= 1U << k;
    }
    // Unchanged marks return early, so fonts, palettes and the note are not reset on every call.
    if (mask == markedMask_) return;
    for (int k = 0; k < WaveformChannels::count; ++k) {
        const bool mark = (mask >> k & 1U) != 0;
        // marked(k) still reads the old mask here, so markedMask_ must be updated only after this
        // loop and before note(), which reads the new one.
        if (mark == marked(k)) continue;
        QCheckBox* box = form_.CheckBox(k + 1);
        QFont font = box->font();
        font.setItalic(mark);
        box->setFont(font);
        if (mark) {
            QPalette palette = box->palette();
            palette.setColor(QPalette::WindowText, QColor(150, 150, 150));
            box->setPalette(palette);
            box->setToolTip(hint());
        } else {
            box->setPalette(QPalette());
            box->setToolTip(QString());
        }
        box->setProperty("unfed", mark);
    }
    markedMask_ = mask;
    note_->setText(note());
    note_->setVisible(mask != 0);
}

}  // namespace quor
