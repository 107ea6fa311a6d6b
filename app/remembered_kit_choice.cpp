/*
 * Chooses among the kits present by serial number, in a fixed order: the required serial, then the
 * serial kept in settings, then the chooser that asks. The serial of the kit taken is stored, so
 * the next run finds it first.
 */
#include "app/remembered_kit_choice.h"

#include <algorithm>
#include <optional>

namespace quor {
namespace {

std::optional<std::size_t> indexOf(const std::vector<std::string>& serials, const std::string& serial) {
    // An empty serial matches nothing, so when no serial is required or remembered, the lookup
    // misses.
    if (serial.empty()) return std::nullopt;
    const auto it = std::find(serials.begin(), serials.end(), serial);
    if (it == serials.end()) return std::nullopt;
    return static_cast<std::size_t>(it - serials.begin());
}

}  // namespace

RememberedKitChoice::RememberedKitChoice(KitChooser& ask, QSettings& settings,
                                         std::string requiredSerial)
    : ask_(ask), settings_(settings), requiredSerial_(std::move(requiredSerial)) {}

std::string RememberedKitChoice::rememberedSerial() const {
    return settings_.value(QLatin1String(settingsKey)).toString().toStdString();
}

std::size_t RememberedKitChoice::choose(const std::vector<std::string>& serials) {
    std::size_t chosen = 0;
    if (auto required = indexOf(serials, requiredSerial_)) {
        chosen = *required;
    } else if (auto remembered = indexOf(serials, rememberedSerial())) {
        // A remembered kit returns without writing to the settings, since that serial is already
        // stored.
        return *remembered;
    } else {
        chosen = ask_.choose(serials);
        // An answer out of range from the chooser falls back to the first kit.
        if (chosen >= serials.size()) chosen = 0;
    }
    settings_.setValue(QLatin1String(settingsKey), QString::fromStdString(serials[chosen]));
    settings_.sync();
    return chosen;
}

}  // namespace quor
