/*
 * Answers each channel read from the form's line for that channel, numbered from 1, so channel k
 * reads Series(k + 1); shown, length and value all come from that one line.
 */
#include "display/waveform_channels.h"

#include <algorithm>

#include "display/tform3.h"
#include "display/waveform_plottable.h"

namespace quor {

bool WaveformChannels::shown(int k) const {
    return form_.Series(k + 1)->visible();
}

std::size_t WaveformChannels::length(int k) const {
    return form_.Series(k + 1)->series().size();
}

std::optional<std::uint16_t> WaveformChannels::valueAt(int k, std::size_t x) const {
    const ChannelSeries& series = form_.Series(k + 1)->series();
    if (x >= series.size()) return std::nullopt;
    return series.at(x);
}

std::size_t WaveformChannels::shownLength() const {
    std::size_t longest = 0;
    for (int k = 0; k < count; ++k) {
        if (shown(k)) longest = std::max(longest, length(k));
    }
    return longest;
}

QString WaveformChannels::label(int k) {
    // k / 8 and k % 8 as two digits: k = 13 gives "K15".
    return QStringLiteral("K%1%2").arg(k / 8).arg(k % 8);
}

QColor WaveformChannels::colour(int k) const {
    return form_.channelColour(k);
}

}  // namespace quor
