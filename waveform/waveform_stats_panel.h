#pragma once
// The waveform window's statistics: per plotted channel the sample count, mean, min, max, noise
// peak-to-peak and noise rms over a span (the visible one, or whatever the span provider gives),
// and, once an idle and a touched span are marked, baseline, noise, signal and SNR with a
// pass/fail verdict against a minimum. The table can be copied and saved as CSV.
//
// Spans are in sample numbers of the chart: live, the numbers the reports have in a saved data
// file; for imported data, the file's. Either way `analyze` with the same numbers on that file
// reads the same samples. A line's start point (the value a channel starts at when ticked, or
// the import's first point) is no sample and is left out, as are numbers below 1.
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "base/platform.h"
#include "tuning/core/span_statistics.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quor {

class TForm3;
class WaveformPlottable;

struct StatsSpan {
    double first = 0;  // inclusive, in x units
    double last = 0;
    friend bool operator==(const StatsSpan&, const StatsSpan&) = default;
};

class WaveformStatsPanel : public QWidget {
    Q_OBJECT
  public:
    struct Channel {
        int key = 0;  // 0..15
        const WaveformPlottable* line = nullptr;
    };
    using SpanProvider = std::function<std::optional<StatsSpan>()>;
    using ChannelProvider = std::function<std::vector<Channel>()>;

    WaveformStatsPanel(SpanProvider span, ChannelProvider channels, Platform& platform,
                       QWidget* parent = nullptr);

    void refresh();
    void markIdle();
    void markTouched();
    void setMinSnr(double minSnr);
    // The table as CSV lines ending in CR LF, as copied and saved.
    QString csvText() const;
    void copyToClipboard();
    void saveCsv();

    const std::optional<StatsSpan>& idleSpan() const { return idle_; }
    const std::optional<StatsSpan>& touchedSpan() const { return touched_; }
    QTableWidget* table() const { return table_; }

    // Told when a span is marked, so that the chart can show it.
    std::function<void()> spansChanged;

  private:
    SpanProvider spanProvider_;
    ChannelProvider channelProvider_;
    Platform& platform_;
    std::optional<StatsSpan> idle_;
    std::optional<StatsSpan> touched_;
    std::vector<std::string> csvRows_;
    bool csvWithAnalysis_ = false;
    QLabel* spanLabel_;
    QLabel* marksLabel_;
    QTableWidget* table_;
    QDoubleSpinBox* minSnr_;
    QString saveFileName_;
};

// The span of the chart's visible x-range, or nothing when no position lies in it.
std::optional<StatsSpan> visibleSampleSpan(const TForm3& window);

// Adds the "统计" button to the waveform window's panel, which opens the statistics over the
// visible span, and shows marked spans on the chart. The panel is owned by the window.
WaveformStatsPanel* attachStatsPanel(TForm3& window, Platform& platform);

}  // namespace quor
