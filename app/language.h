#pragma once
// The language of the windows. The program's own texts are Chinese; English comes from the
// translation embedded in the program. A choice made on the command line is kept for later runs.
#include <QString>
#include <QStringList>

class QCoreApplication;
class QSettings;

namespace quor {

inline constexpr const char* languageSettingKey = "language";
inline constexpr const char* chineseLanguage = "zh";
inline constexpr const char* englishLanguage = "en";

// The language to use: a requested "en" or "zh" is taken and kept in settings; an empty (or any
// other) request takes the kept one; with none kept, Chinese, whatever the system locale.
QString chooseLanguage(QSettings& settings, const QString& requested);

// Chooses the language in the program's own settings and installs its translation into app,
// replacing any this function installed before. Returns the language chosen ("en" or "zh").
QString installLanguage(QCoreApplication& app, const QString& requested);

// The value of "--lang X" or "--lang=X" in arguments, empty without one. The command-line parser
// validates it; this only reads it.
QString requestedLanguage(const QStringList& arguments);

}  // namespace quor
