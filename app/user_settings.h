#pragma once
// The one settings file of the program (~/.config/quor-touch-tool/quor-touch-tool.conf): what is
// kept across runs, the language and the chosen kit, lives there.
#include <QSettings>
#include <memory>

namespace quor {

std::unique_ptr<QSettings> openUserSettings();

}  // namespace quor
