#pragma once
// Keys and channels are named in files, tables and messages as the chip's pins are: K00..K07 for
// keys 0..7 and K10..K17 for keys 8..15.
#include <optional>
#include <string>
#include <string_view>

namespace quor {

inline std::string channelName(int k) {
    return "K" + std::to_string(k / 8) + std::to_string(k % 8);
}

// The key a name stands for, as channelName writes it; none for any other text.
inline std::optional<int> channelIndex(std::string_view name) {
    if (name.size() != 3 || name[0] != 'K' || name[1] < '0' || name[1] > '1' || name[2] < '0' ||
        name[2] > '7')
        return std::nullopt;
    return (name[1] - '0') * 8 + (name[2] - '0');
}

}  // namespace quor
