#pragma once
// The choice between several kits, kept between runs. A serial number given on the command line
// names the only kit that may be opened: another kit is not taken in its place, not even when it
// is the only one present. Without it the kit chosen last time wins, and only when that one is
// not present is the user asked; the kit taken is remembered for the next run.
#include <QSettings>
#include <string>

#include "base/platform.h"

namespace quor {

class RememberedKitChoice : public KitChooser {
public:
    // ask: the dialog (or a scripted stand-in); settings: where the choice is kept;
    // requiredSerial: the command line's serial number, "" when none was given.
    RememberedKitChoice(KitChooser& ask, QSettings& settings, std::string requiredSerial = {});
    std::size_t choose(const std::vector<std::string>& serials) override;
    std::string requiredSerial() const override { return requiredSerial_; }

    void setRequiredSerial(std::string serial) { requiredSerial_ = std::move(serial); }
    std::string rememberedSerial() const;

    static constexpr const char* settingsKey = "kit/serial";

private:
    KitChooser& ask_;
    QSettings& settings_;
    std::string requiredSerial_;
};

}  // namespace quor
