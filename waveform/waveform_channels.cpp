/*
 * Answers per-channel questions about the waveform window's lines by reading the form's plottables
 * directly. Channel k, counted from 0, is the form's series k+1, and sample numbers are the
 * plottable keys, so nothing here keeps state beyond the form reference.
 */
#include "waveform/waveform_channels.h"

#include <algorithm>

#include "waveform/tform3.h"
#include "waveform/waveform_plottable.h"

namespace quor {

bool WaveformChannels::shown(int k) const {
    return form_.Series(k + 1)->visible();
}

std::optional<std::int64_t> WaveformChannels::newest(int k) const {
    const WaveformPlottable* line = form_.Series(k + 1);
    if (line->series().empty()) return std::nullopt;
    // The newest point is the last stored one, read back as its key.
    return static_cast<std::int64_t>(line->keyOf(line->series().size() - 1));
}

std::optional<std::uint16_t> WaveformChannels::valueAt(int k, std::int64_t sample) const {
    const WaveformPlottable* line = form_.Series(k + 1);
    const auto key = static_cast<double>(sample);
    const std::size_t x = line->firstAtOrAfter(key);
    // Whatever index firstAtOrAfter gives counts only when it lies between firstSample and the end
    // and its key equals the asked number exactly; otherwise the channel has no sample there.
    if (x < line->firstSample() || x >= line->series().size() || line->keyOf(x) != key)
        return std::nullopt;
    return line->series().at(x);
}

std::optional<std::int64_t> WaveformChannels::shownNewest() const {
    std::optional<std::int64_t> latest;
    for (int k = 0; k < count; ++k) {
        if (!shown(k)) continue;
        const std::optional<std::int64_t> n = newest(k);
        if (n && (!latest || *n > *latest)) latest = n;
    }
    return latest;
}

std::size_t WaveformChannels::shownEnd() const {
    const std::optional<std::int64_t> latest = shownNewest();
    // A newest number below zero counts as none; a newest of 41 gives an end of 42.
    return latest && *latest >= 0 ? static_cast<std::size_t>(*latest) + 1 : 0;
}

QString WaveformChannels::label(int k) {
    return QStringLiteral("K%1%2").arg(k / 8).arg(k % 8);
}

QColor WaveformChannels::colour(int k) const {
    return form_.channelColour(k);
}

}  // namespace quor
