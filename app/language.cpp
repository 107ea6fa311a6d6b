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
    return code == QLatin1String(chineseLanguage) || code == QLatin1String(englishLanguage);
}

}  // namespace

QString chooseLanguage(QSettings& settings, const QString& requested) {
    if (isLanguage(requested)) {
        settings.setValue(QLatin1String(languageSettingKey), requested);
        settings.sync();
        return requested;
    }
    const QString kept = settings.value(QLatin1String(languageSettingKey)).toString();
    return isLanguage(kept) ? kept : QString::fromLatin1(chineseLanguage);
}

QString installLanguage(QCoreApplication& app, const QString& requested) {
    const std::unique_ptr<QSettings> settings = openUserSettings();
    const QString language = chooseLanguage(*settings, requested);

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
            delete translator;
        }
    }
    return language;
}

QString requestedLanguage(const QStringList& arguments) {
    const QLatin1String option("--lang");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option && i + 1 < arguments.size()) return arguments[i + 1];
        if (arguments[i].startsWith(option + QLatin1Char('=')))
            return arguments[i].mid(option.size() + 1);
    }
    return QString();
}

}  // namespace quor
