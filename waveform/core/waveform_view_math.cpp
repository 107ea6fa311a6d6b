/*
 * Pure functions for the chart view: they turn zoom, pan, drag and follow requests into new
 * AxisSpans, and map a span to the samples and tick labels it shows. None keeps state, so each
 * result depends only on its arguments. samplesIn clips a double span to a half-open index range
 * of a line. roundTickStep picks a step that formatSeconds then uses to choose its decimals. The
 * CSV helpers append to a caller's string: the header first, then one row per sample.
 */
#include "waveform/core/waveform_view_math.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quor {

AxisSpan zoomSpan(AxisSpan span, double anchor, double factor, double minWidth) {
    // A zero, negative, NaN or infinite factor leaves the span unchanged.
    if (!(factor > 0) || !std::isfinite(factor)) return span;
    const double width = span.width();
    const double newWidth = std::max(width * factor, minWidth);
    // A zero-width or inverted span has no anchor ratio to keep, so the new span is centred on the
    // anchor.
    if (!(width > 0)) {
        return {anchor - newWidth / 2, anchor + newWidth / 2};
    }
    // The anchor keeps its share of the width; an anchor outside the span pins to an edge. For
    // example, span 0..100 with anchor 25 and factor 0.5 gives ratio 0.25 and newWidth 50, so
    // lower is 12.5 and the result is 12.5..62.5.
    const double ratio = std::clamp((anchor - span.lower) / width, 0.0, 1.0);
    const double lower = anchor - ratio * newWidth;
    return {lower, lower + newWidth};
}

AxisSpan panSpan(AxisSpan span, double delta) {
    return {span.lower + delta, span.upper + delta};
}

AxisSpan dragSpan(AxisSpan span, double pixelsMoved, double pixels) {
    return panSpan(span, pixelsMoved * span.width() / pixels);
}

double cursorKeyStep(AxisSpan span) {
    constexpr int cursorStepsPerView = 100;
    // For example, a width of 1234 gives 12, and any width under 150 gives 1.
    return std::max(1.0, std::round(span.width() / cursorStepsPerView));
}

AxisSpan followSpan(double newest, double width) {
    if (newest < width) return {0, width};
    return {newest - width, newest};
}

SampleSpan samplesIn(AxisSpan span, std::size_t length) {
    if (length == 0 || !(span.upper >= 0) || span.lower > span.upper) return {};
    // Rounded inward, so only whole positions inside the span count: 2.3..5.7 gives first 3 and
    // last 6, which is samples 3, 4 and 5.
    const double lower = std::max(0.0, std::ceil(span.lower));
    const double upper = std::floor(span.upper);
    if (upper < lower) return {};
    const auto limit = static_cast<double>(length);
    if (lower >= limit) return {};
    // last is floor(upper) + 1, capped at length, which keeps the range half-open.
    return {static_cast<std::size_t>(lower), static_cast<std::size_t>(std::min(upper + 1, limit))};
}

double roundTickStep(double width, int targetTicks) {
    if (!(width > 0) || !std::isfinite(width) || targetTicks < 1) return 1;
    const double raw = width / targetTicks;
    // For example, width 730 with 10 ticks gives raw 73, magnitude 10 and mantissa 7.3, which
    // picks 5 for a step of 50.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double mantissa = raw / magnitude;
    double nice = 10;
    if (mantissa < 1.5) {
        nice = 1;
    } else if (mantissa < 3.5) {
        nice = 2;
    } else if (mantissa < 7.5) {
        nice = 5;
    }
    return nice * magnitude;
}

std::string formatSeconds(double seconds, double step) {
    int decimals = 0;
    if (step > 0 && std::isfinite(step)) {
        // Step 0.05 gives 2 decimals. The epsilon keeps an exact power of ten such as 0.1 at 1
        // decimal, even when log10 comes out a hair off.
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
    }
    if (std::fabs(seconds) < 0.5 * std::pow(10.0, -decimals)) seconds = 0;  // no "-0"
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
    return text;
}

void appendCsvHeader(std::string& out, const std::vector<std::string>& labels) {
    out += "sample";
    for (const std::string& label : labels) {
        out += ',';
        out += label;
    }
    out += "\r\n";
}

void appendCsvRow(std::string& out, std::size_t sample,
                  const std::vector<std::optional<std::uint16_t>>& values) {
    char digits[24];
    auto put = [&out, &digits](auto number) {
        // 24 chars hold any std::size_t or std::uint16_t in decimal.
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out.append(digits, end);
    };
    put(sample);
    for (const std::optional<std::uint16_t>& value : values) {
        out += ',';
        // A channel without a value leaves its field empty between the commas.
        if (value) put(*value);
    }
    out += "\r\n";
}

}  // namespace quor
