/*
 * Unattended dialogs: message boxes only pass their text to an optional listener, and every file
 * dialog goes through take.
 */
#include "ui/headless_platform.h"

namespace quor {

void SilentMessageBoxes::show(BoxIcon icon, const QString& text) {
    if (heard) heard(icon, text);
}

bool PresetFileDialogs::runSave(QString& fileName, const QString&) {
    int ignored = 0;
    return take(nextSave_, fileName, ignored);
}

bool PresetFileDialogs::runSaveOffering(QString& fileName, const QString&, const QStringList&,
                                        int& chosenType) {
    return take(nextSave_, fileName, chosenType);
}

bool PresetFileDialogs::runOpen(QString& fileName, const QString&) {
    int ignored = 0;
    return take(nextOpen_, fileName, ignored);
}

// A one-shot answer is cleared once used, so the next dialog of that kind falls back to the
// standing path, which always gives type 0.
bool PresetFileDialogs::take(std::optional<Answer>& next, QString& fileName, int& chosenType) {
    if (next) {
        fileName = next->path;
        chosenType = next->type;
        next.reset();
        return true;
    }
    if (standing_.isEmpty()) return false;
    fileName = standing_;
    chosenType = 0;
    return true;
}

// Clears the list and reports success: an enumeration that worked and found no kit.
bool NoKitBackend::enumerate(std::vector<std::string>& devicePaths) {
    devicePaths.clear();
    return true;
}

}  // namespace quor
