#pragma once
// Ticks of the waveform chart's x axis. x is the sample position; with a report rate the ticks
// fall on round seconds and are labelled in seconds, without one they fall on round sample
// numbers (never between two samples).
#include <qcustomplot.h>

#include <optional>

namespace quor {

class TimeAxisTicker : public QCPAxisTicker {
  public:
    void setRate(std::optional<double> rate) { rate_ = rate; }
    std::optional<double> rate() const { return rate_; }

  protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

  private:
    std::optional<double> rate_;
    double step_ = 1;  // in seconds or samples
};

}  // namespace quor
