#pragma once
// Exports of the waveform window: the shown channels as CSV (the visible span or every sample),
// and the chart as a PNG or SVG image. The file is chosen in a save dialog; a file that cannot be
// written gets a message box and nothing half-written is left behind. The window's status line,
// when given, says what was written where, or that nothing was.
//
// CSV: the header "sample" and the labels of the shown channels; one row per sample number of
// the recording from 1 on, the number a saved data file gives the report; each row holds every
// channel's value from that one report, or an empty field where a channel has none (not ticked,
// paused, or a line's start point, which is no sample).
#include <QString>
#include <optional>

#include "base/platform.h"
#include "waveform/core/waveform_view_math.h"
#include "waveform/waveform_channels.h"

class QCustomPlot;

namespace quor {

class StatusLine;

class WaveformExports {
  public:
    WaveformExports(QCustomPlot& chart, const WaveformChannels& channels, Platform& platform);

    // rows: the samples to write, nothing for all of them. Returns true when a file was written.
    bool exportCsv(std::optional<SampleSpan> rows);
    bool exportImage();
    void setStatusLine(StatusLine* line) { status_ = line; }

    // Writes the shown channels' samples in rows (clipped to 1 .. newest). "" or the error.
    static QString writeCsv(const QString& path, const WaveformChannels& channels, SampleSpan rows);

    static constexpr const char* csvName = "waveform.csv";
    static constexpr const char* csvFilter = "*.csv||*.*";
    static constexpr const char* imageName = "waveform.png";
#ifdef QUOR_SVG_EXPORT
    static constexpr const char* imageFilter = "*.png|*.svg";
#else
    static constexpr const char* imageFilter = "*.png";
#endif

  private:
    void reportError(const QString& path, const QString& error);
    void tell(const QString& text);

    QCustomPlot& chart_;
    const WaveformChannels& channels_;
    Platform& platform_;
    QString csvPath_;
    QString imagePath_;
    StatusLine* status_ = nullptr;
};

}  // namespace quor
