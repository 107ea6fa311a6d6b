// The chip on the board as a test sets it up and reads it: its model, its registers, its pins
// and the wire to it.
#include "virtualkit/virtual_kit_core.h"

namespace quor::virtualkit {

void VirtualKit::setChipCode(std::uint8_t chipCode) {
    std::lock_guard lock(core_->mutex);
    core_->chip.setChipCode(chipCode);
}

std::uint8_t VirtualKit::chipCode() const {
    std::lock_guard lock(core_->mutex);
    return core_->chip.chipCode();
}

std::uint8_t VirtualKit::chipRegister(std::uint8_t address) const {
    std::lock_guard lock(core_->mutex);
    return core_->chip.reg(address);
}

void VirtualKit::setChipRegister(std::uint8_t address, std::uint8_t value) {
    std::lock_guard lock(core_->mutex);
    core_->chip.setReg(address, value);
}

void VirtualKit::setLooseConnection(bool loose) {
    std::lock_guard lock(core_->mutex);
    core_->chip.setLooseConnection(loose);
}

bool VirtualKit::waveformMode() const {
    std::lock_guard lock(core_->mutex);
    return core_->chip.waveformMode();
}

std::uint16_t VirtualKit::touchMask() const {
    std::lock_guard lock(core_->mutex);
    return core_->chip.touchMask();
}

void VirtualKit::setPinInputLevels(std::uint16_t levels) {
    std::lock_guard lock(core_->mutex);
    core_->chip.setPinInputLevels(levels);
}

}  // namespace quor::virtualkit
