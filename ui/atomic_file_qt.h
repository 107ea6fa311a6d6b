#pragma once
// The atomic writer for windows: Qt paths and byte arrays, the reason as a QString.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/atomic_file.h"
#include "ui/local_path.h"

namespace quor {

// Writes `bytes` whole or not at all; an empty result means success, otherwise the reason.
inline QString writeFileAtomically(const QString& path, const QByteArray& bytes) {
    std::string error;
    if (writeFileAtomically(
            localPath(path),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error))
        return {};
    return QString::fromLocal8Bit(error.c_str());
}

}  // namespace quor
