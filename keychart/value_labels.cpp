#include "keychart/value_labels.h"

#include <QLabel>
#include <QString>
#include <utility>

namespace quor {
namespace {

QString threeDigits(std::uint32_t value) {
    return QStringLiteral("%1").arg(value, 3, 10, QChar('0'));
}

}  // namespace

ValueLabels::ValueLabels(const std::array<QLabel*, 32>& labels, std::function<void()> requestFrame)
    : labels_(labels), requestFrame_(std::move(requestFrame)) {
    shown_.fill(noFigure);
    // A fixed size keeps a text change from asking the layout for a new size.
    for (QLabel* label : labels_) label->setFixedSize(label->size());
}

void ValueLabels::setEveryReport(bool everyReport) {
    everyReport_ = everyReport;
    // The first version's way writes the labels without remembering their figures.
    shown_.fill(noFigure);
}

void ValueLabels::set(std::size_t slot, std::uint32_t value, bool held) {
    std::uint32_t& shown = shown_[slot];
    if (everyReport_) {
        shown = value;
        write(slot);
        return;
    }
    if (shown == value) return;
    shown = value;
    if (held) {
        owed_ |= 1U << slot;
        requestFrame_();
        return;
    }
    write(slot);
}

void ValueLabels::writeOwed() {
    for (std::size_t slot = 0; owed_ != 0; ++slot, owed_ >>= 1)
        if (owed_ & 1U) write(slot);
}

void ValueLabels::releasePainting() {
    for (std::size_t i = 0; i < unpaintedCount_; ++i) unpainted_[i]->setUpdatesEnabled(true);
    unpaintedCount_ = 0;
}

void ValueLabels::write(std::size_t slot) {
    QLabel* label = labels_[slot];
    label->setText(threeDigits(shown_[slot]));
    if (everyReport_) return;
    // The text changes now; the label is painted once with the next frame, not once per report.
    if (label->updatesEnabled() && unpaintedCount_ < unpainted_.size()) {
        label->setUpdatesEnabled(false);
        unpainted_[unpaintedCount_++] = label;
    }
    requestFrame_();
}

}  // namespace quor
