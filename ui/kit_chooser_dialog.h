#pragma once
// The interactive choice between several kits: a modal list of their serial numbers.
#include "base/platform.h"

namespace quor {

class KitChooserDialog : public KitChooser {
public:
    // Cancelling the dialog takes the first kit, as a single kit would be taken.
    std::size_t choose(const std::vector<std::string>& serials) override;
};

// How a kit is listed: its serial number, or a placeholder with its place in the list.
QString kitChoiceText(const std::string& serial, std::size_t index);

}  // namespace quor
