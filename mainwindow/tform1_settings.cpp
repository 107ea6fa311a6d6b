// Settings that apply to the whole chip: bus address, supply, sensitivity, scan frequency and
// key mode. Each changes one session field and, except the address, sends one frame at once.
#include <QCheckBox>

#include "kit/core/frames.h"
#include "mainwindow/tform1.h"

namespace quor {

namespace {
constexpr std::uint8_t frequencyRegister = 0x21;
constexpr std::uint8_t frequencyBits = 0x03;

// Registers 0x20 and 0x21 swap roles between the families.
std::uint8_t mconRegister(std::uint8_t chipCode) {
    return isR5Chip(chipCode) ? 0x20 : 0x21;
}
std::uint8_t sensitivityRegister(std::uint8_t chipCode) {
    return isR5Chip(chipCode) ? 0x21 : 0x20;
}
std::uint8_t keyModeBit(std::uint8_t chipCode) {
    return isR5Chip(chipCode) ? 0x02 : 0x04;
}
}  // namespace

void TForm1::setMcon(std::uint8_t value) {
    state_.mconReg = value;
    state_.registerImage[static_cast<std::size_t>(mconSlot(state_.chipCode))] = value;
}

// The address travels in every frame, so nothing is sent here. Unticking keeps the address.
void TForm1::addressBoxClick(int box, int partner, std::uint8_t address) {
    if (!CheckBox(box)->isChecked()) return;
    if (isR5Chip(state_.chipCode)) return;
    CheckBox(partner)->setChecked(false);
    state_.busAddress = address;
}

void TForm1::ComboBox2Click(int index) {
    switch (index) {
        case 0:
            state_.supplyCode = 5;
            break;
        case 1:
            state_.supplyCode = 3;
            break;
        case 2:
            state_.supplyCode = 0;
            break;
        default:
            break;
    }
    // The readback request carries the new supply code to the kit.
    sendCommand(state_, command::readback);
}

void TForm1::showSensitivity() {
    SessionState& s = state_;
    Edit(1)->setText(QString::number(s.sensitivity));
    s.registerImage[static_cast<std::size_t>(sensitivitySlot(s.chipCode))] = s.sensitivity;
    writeRegister(s, sensitivityRegister(s.chipCode), s.sensitivity);
}

void TForm1::BitBtn1Click() {
    state_.sensitivity =
        state_.sensitivity == 255 ? 1 : static_cast<std::uint8_t>(state_.sensitivity + 1);
    showSensitivity();
}

void TForm1::BitBtn2Click() {
    state_.sensitivity =
        state_.sensitivity == 1 ? 255 : static_cast<std::uint8_t>(state_.sensitivity - 1);
    showSensitivity();
}

// The frequency boxes always write register 0x21: they are disabled on the R5 family.
void TForm1::frequencyBoxClick(int box, std::uint8_t code) {
    if (!CheckBox(box)->isChecked()) return;
    if (box != 3 && state_.chipSwitching != 0) return;
    for (int n = 3; n <= 7; ++n)
        if (n != box) CheckBox(n)->setChecked(false);
    setMcon(static_cast<std::uint8_t>((state_.mconReg & ~frequencyBits) | (code & frequencyBits)));
    writeRegister(state_, frequencyRegister, state_.mconReg);
}

// The two key-mode boxes set each other; the partner's behaviour runs inside and finds its own
// partner already right, so one click runs the step twice and writes MCON twice.
void TForm1::CheckBox8Click() {
    if (CheckBox(8)->isChecked()) {
        CheckBox(11)->setChecked(false);
        keyModeStep(false);
    } else {
        CheckBox(11)->setChecked(true);
        keyModeStep(true);
    }
}

void TForm1::CheckBox11Click() {
    if (CheckBox(11)->isChecked()) {
        CheckBox(8)->setChecked(false);
        keyModeStep(true);
    } else {
        CheckBox(8)->setChecked(true);
        keyModeStep(false);
    }
}

void TForm1::keyModeStep(bool multiKey) {
    const std::uint8_t bit = keyModeBit(state_.chipCode);
    setMcon(multiKey ? static_cast<std::uint8_t>(state_.mconReg | bit)
                     : static_cast<std::uint8_t>(state_.mconReg & ~bit));
    writeRegister(state_, mconRegister(state_.chipCode), state_.mconReg);
}

}  // namespace quor
