#pragma once
// Keys and channels are named in files, tables and messages as the chip's pins are: K00..K07 for
// keys 0..7 and K10..K17 for keys 8..15.
#include <cstdio>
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

// A name read from a file as a one-line message shows it: control characters escaped and a long
// name cut, so that a message about a key a file names stays one line.
inline std::string nameForMessage(std::string_view name) {
    constexpr std::size_t longest = 32;
    std::string text;
    for (std::size_t i = 0; i < name.size() && i < longest; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text += name[i];
        }
    }
    if (name.size() > longest) text += "...";
    return text;
}

}  // namespace quor
