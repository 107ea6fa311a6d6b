#pragma once
// A path from a dialog or the command line as the system spells it: the locale's 8-bit form on
// POSIX systems, UTF-16 on Windows (never the 8-bit code page there, which cannot spell every
// name a user's folder may have).
#include <QFile>
#include <QString>
#include <filesystem>

namespace quor {

inline std::filesystem::path localPath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

}  // namespace quor
