#include "app/user_settings.h"

namespace quor {

std::unique_ptr<QSettings> openUserSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("quor-touch-tool"),
                                       QStringLiteral("quor-touch-tool"));
}

}  // namespace quor
