/*
 * With a rate, getTickStep rounds the step in seconds, keeps it in step_ for getTickLabel to
 * format with, and returns it in samples. Without a rate, steps are whole samples of at least 1
 * and labels are rounded positions.
 */
#include "waveform/waveform_time_axis.h"

#include <cmath>

#include "waveform/core/waveform_view_math.h"

namespace quor {

double TimeAxisTicker::getTickStep(const QCPRange& range) {
    if (rate_) {
        step_ = roundTickStep(range.size() / *rate_, tickCount());
        return step_ * *rate_;
    }
    step_ = std::max(1.0, roundTickStep(range.size(), tickCount()));
    return step_;
}

QString TimeAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                                     int precision) {
    if (rate_) return QString::fromStdString(formatSeconds(tick / *rate_, step_));
    return QCPAxisTicker::getTickLabel(std::round(tick), locale, formatChar, precision);
}

}  // namespace quor
