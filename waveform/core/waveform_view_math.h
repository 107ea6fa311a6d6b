#pragma once
// The arithmetic behind the waveform chart's view: spans of x (sample positions), zooming and
// panning them, the newest-seconds window, the samples a span covers, tick steps in round
// numbers, and the rows of a CSV export.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quor {

// Samples first <= x < last.
struct SampleSpan {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t size() const { return last > first ? last - first : 0; }
    friend bool operator==(const SampleSpan&, const SampleSpan&) = default;
};

// An axis interval, lower <= upper.
struct AxisSpan {
    double lower = 0;
    double upper = 0;
    double width() const { return upper - lower; }
    friend bool operator==(const AxisSpan&, const AxisSpan&) = default;
};

// Scales the span's width by `factor` (< 1 zooms in) keeping `anchor` where it is on screen.
// The width never drops below `minWidth`.
AxisSpan zoomSpan(AxisSpan span, double anchor, double factor, double minWidth);

// Shifts the span by `delta`.
AxisSpan panSpan(AxisSpan span, double delta);

// `span` dragged by `pixelsMoved` on an axis `pixels` long: the view moves with the pointer.
AxisSpan dragSpan(AxisSpan span, double pixelsMoved, double pixels);

// How far one key press moves a cursor in a view of `span`: 1/100 of it, in whole samples.
double cursorKeyStep(AxisSpan span);

// The newest `width` of a recording whose last sample is at `newest`: it ends at the newest
// sample, and starts at 0 while the recording is shorter than the window.
AxisSpan followSpan(double newest, double width);

// The whole samples inside `span` of a line of `length` samples.
SampleSpan samplesIn(AxisSpan span, std::size_t length);

// A tick step of 1, 2 or 5 times a power of ten that gives about `targetTicks` ticks over
// `width`; 1 for an empty or invalid width.
double roundTickStep(double width, int targetTicks);

// Seconds for display: as many decimals as the step between neighbouring values needs.
std::string formatSeconds(double seconds, double step);

// One CSV export: the header names the channels, each row gives the sample number and each
// channel's value, or an empty field where the channel has no sample at that number. Lines end
// with CR LF like every file the program writes.
void appendCsvHeader(std::string& out, const std::vector<std::string>& labels);
void appendCsvRow(std::string& out, std::size_t sample,
                  const std::vector<std::optional<std::uint16_t>>& values);

}  // namespace quor
