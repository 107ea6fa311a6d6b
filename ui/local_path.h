#pragma once
// A path from a dialog or the command line as the system spells it (the locale's 8-bit form).
#include <QFile>
#include <QString>
#include <filesystem>

namespace quor {

inline std::filesystem::path localPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace quor
