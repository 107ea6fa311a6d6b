/*
 * Chooses and installs the windows' language. chooseLanguage weighs an explicit request, then the
 * value kept in the user settings, then the system's message locale. installLanguage replaces the
 * application's English translator, which is marked by a fixed object name. installedLanguage
 * later reads the language back from that same name.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QTranslator>

#include "app/user_settings.h"

namespace quor {
namespace {

constexpr const char* translatorName = "quorLanguage";
constexpr const char* englishTranslation = ":/i18n/quor_touch_tool_en.qm";

bool isLanguage(const QString& code) {
    // Only the exact codes "zh" and "en" count; any other string, the empty one included, is
    // treated as no request.
    return code == QLatin1String(chineseLanguage) || code == QLatin1String(englishLanguage);
}

// "en", "en_US", "en_GB.UTF-8", "en@quot"; never "C", "POSIX" or "eo".
bool isEnglishLocale(const QString& name) {
    // Strips the encoding, then the modifier, then the territory: "en_GB.UTF-8" becomes "en_GB"
    // and then "en", while "C" stays "C" and gives Chinese.
    const QString language = name.section(QLatin1Char('.'), 0, 0)
                                 .section(QLatin1Char('@'), 0, 0)
                                 .section(QLatin1Char('_'), 0, 0);
    return language == QLatin1String("en");
}

}  // namespace

QString chooseLanguage(QSettings& settings, const QString& requested, const QString& systemLocale,
                       LanguageRequest keeping) {
    if (isLanguage(requested)) {
        if (keeping == LanguageRequest::keep) {
            // Only an explicit, valid request is ever written here; a language derived from the
            // locale is not stored, so a later change of the system locale still takes effect.
            settings.setValue(QLatin1String(languageSettingKey), requested);
            settings.sync();
        }
        return requested;
    }
    const QString kept = settings.value(QLatin1String(languageSettingKey)).toString();
    if (isLanguage(kept)) return kept;
    return QString::fromLatin1(isEnglishLocale(systemLocale) ? englishLanguage : chineseLanguage);
}

QString systemMessagesLocale() {
    // The first non-empty variable wins, so LC_ALL=C outweighs LANG=en_US.UTF-8 and the result is
    // Chinese.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) return value;
    }
    return QString();
}

QString installLanguage(QCoreApplication& app, const QString& requested, LanguageRequest keeping) {
    const std::unique_ptr<QSettings> settings = openUserSettings();
    const QString language = chooseLanguage(*settings, requested, systemMessagesLocale(), keeping);

    // Every earlier translator with this name is removed first, so switching back to Chinese
    // leaves none of them installed.
    for (QTranslator* earlier : app.findChildren<QTranslator*>(QLatin1String(translatorName),
                                                               Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(earlier);
        delete earlier;
    }
    if (language == QLatin1String(englishLanguage)) {
        auto* translator = new QTranslator(&app);
        translator->setObjectName(QLatin1String(translatorName));
        // The translation is built into the program; without it the texts stay Chinese.
        if (translator->load(QLatin1String(englishTranslation))) {
            QCoreApplication::installTranslator(translator);
        } else {
            // A failed load leaves no named translator behind, so installedLanguage then reports
            // Chinese even though "en" is returned.
            delete translator;
        }
    }
    return language;
}

QString installedLanguage(const QCoreApplication& app) {
    // The named translator child is the only signal used here; the settings are not read.
    const bool english = app.findChild<QTranslator*>(QLatin1String(translatorName),
                                                     Qt::FindDirectChildrenOnly) != nullptr;
    return QString::fromLatin1(english ? englishLanguage : chineseLanguage);
}

void keepLanguage(const QString& language) {
    if (!isLanguage(language)) return;
    const std::unique_ptr<QSettings> settings = openUserSettings();
    settings->setValue(QLatin1String(languageSettingKey), language);
    settings->sync();
}

QString requestedLanguage(const QStringList& arguments) {
    const QLatin1String option("--lang");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // The loop starts at 1 to skip the program name. A "--lang" in last place is passed over
        // instead of read past the end, and the first match wins.
        if (arguments[i] == option && i + 1 < arguments.size()) return arguments[i + 1];
        if (arguments[i].startsWith(option + QLatin1Char('=')))
            return arguments[i].mid(option.size() + 1);
    }
    return QString();
}

}  // namespace quor
