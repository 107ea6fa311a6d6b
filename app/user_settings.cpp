#include "app/user_settings.h"

namespace quor {

std::unique_ptr<QSettings> openUserSettings() {
#ifdef _WIN32
    // An INI file in the user's application data rather than the registry: it travels with a
    // copied profile and is found where the settings of other folders' copies are.
    constexpr QSettings::Format format = QSettings::IniFormat;
#else
    constexpr QSettings::Format format = QSettings::NativeFormat;
#endif
    return std::make_unique<QSettings>(format, QSettings::UserScope,
                                       QStringLiteral("quor-touch-tool"),
                                       QStringLiteral("quor-touch-tool"));
}

}  // namespace quor
