#pragma once
// The choice between several kits, kept between runs: a serial number asked for on the command
// line wins, then the kit chosen last time, and only when neither is present is the user asked;
// the answer is remembered for the next run.
#include <QSettings>
#include <string>

#include "base/platform.h"

namespace quor {

class RememberedKitChoice : public KitChooser {
public:
    // ask: the dialog (or a scripted stand-in); settings: where the choice is kept.
    RememberedKitChoice(KitChooser& ask, QSettings& settings, std::string preferredSerial = {});
    std::size_t choose(const std::vector<std::string>& serials) override;

    void setPreferredSerial(std::string serial) { preferredSerial_ = std::move(serial); }
    std::string rememberedSerial() const;

    static constexpr const char* settingsKey = "kit/serial";

private:
    KitChooser& ask_;
    QSettings& settings_;
    std::string preferredSerial_;
};

}  // namespace quor
