// The touch panel under the chip as a test shapes it: what each pad reads, through the chip's
// key signals. Changes take effect from the next scan.
#include "virtualkit/virtual_kit_core.h"

namespace quor::virtualkit {

void VirtualKit::setFingerEnabled(bool on) {
    std::lock_guard lock(core_->mutex);
    core_->chip.signals().setFingerEnabled(on);
}

void VirtualKit::setNoise(int amplitude) {
    std::lock_guard lock(core_->mutex);
    core_->chip.signals().setNoise(amplitude);
}

void VirtualKit::setKeyValue(int key, std::optional<int> value) {
    std::lock_guard lock(core_->mutex);
    core_->chip.signals().setOverride(key, value);
}

}  // namespace quor::virtualkit
