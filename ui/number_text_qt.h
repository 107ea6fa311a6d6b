#pragma once
// parseNumberText for a box's text: the text goes through the 8-bit conversion first, which
// turns every character the rule does not know into bytes it skips.
#include <QString>

#include "base/number_text.h"

namespace quor {

inline std::optional<std::int32_t> parseNumberText(const QString& boxText) {
    const QByteArray bytes = boxText.toLatin1();
    return parseNumberText(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace quor
