#pragma once
// The language of the windows. The program's own texts are Chinese; English comes from the
// translation embedded in the program. A choice made on the command line or in the main window is
// kept for later runs; without one, an English system gets English.
#include <QString>
#include <QStringList>

class QCoreApplication;
class QSettings;

namespace quor {

inline constexpr const char* languageSettingKey = "language";
inline constexpr const char* chineseLanguage = "zh";
inline constexpr const char* englishLanguage = "en";

// Whether a language asked for is kept for later runs: the windowed run's --lang and the main
// window's switch are; a subcommand's --lang is for that command alone.
enum class LanguageRequest { keep, thisRunOnly };

// The language to use: a requested "en" or "zh" is taken (and kept in settings when asked to); an
// empty (or any other) request takes the kept one; with none kept, English when systemLocale (a
// POSIX locale name such as "en_GB.UTF-8") is English, else Chinese, the C locale included.
QString chooseLanguage(QSettings& settings, const QString& requested, const QString& systemLocale,
                       LanguageRequest keeping = LanguageRequest::keep);

// The locale that decides the language of messages: LC_ALL, else LC_MESSAGES, else LANG, as the
// C library picks it; empty when none is set.
QString systemMessagesLocale();

// Chooses the language in the program's own settings and installs its translation into app,
// replacing any this function installed before. Returns the language chosen ("en" or "zh").
QString installLanguage(QCoreApplication& app, const QString& requested,
                        LanguageRequest keeping = LanguageRequest::keep);

// The language whose translation installLanguage last installed into app ("en" or "zh").
QString installedLanguage(const QCoreApplication& app);

// Keeps language ("en" or "zh") in the program's settings for the next start; anything else is
// ignored.
void keepLanguage(const QString& language);

// The value of "--lang X" or "--lang=X" in arguments, empty without one. The command-line parser
// validates it; this only reads it.
QString requestedLanguage(const QStringList& arguments);

}  // namespace quor
