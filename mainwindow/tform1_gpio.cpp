// The GPIO panel: pins whose touch pad is off can be inputs or outputs. Direction bits follow the
// pin order; the output level bits run the other way (pin 0 is bit 7 of register 0x1B).
#include <QCheckBox>

#include "kit/core/frames.h"
#include "mainwindow/tform1.h"
#include "ui/box_colour.h"

namespace quor {

namespace {
constexpr std::uint8_t gpioFunctionRegister = 0x21;
constexpr std::uint8_t gpioFunctionBits = 0x60;
constexpr std::uint8_t directionLowRegister = 0x18;
constexpr std::uint8_t directionHighRegister = 0x19;
constexpr std::uint8_t levelLowRegister = 0x1B;
constexpr std::uint8_t levelHighRegister = 0x1A;
}  // namespace

// Returns at once during a model switch, so the switch's unticks change no register. Ticking
// enables the pin's direction and level boxes, sets the function bits 0x60 in MCON and writes MCON
// to 0x21. gpioPinCount is capped at 255 and stops at 0, so extra ticks or unticks cannot wrap it.
void TForm1::gpioBoxClick(int pin) {
    SessionState& s = state_;
    if (s.chipSwitching != 0) return;
    if (CheckBox(28 + pin)->isChecked()) {
        Edit(34 + pin)->setEnabled(true);
        Edit(50 + pin)->setEnabled(true);
        setMcon(static_cast<std::uint8_t>(s.mconReg | gpioFunctionBits));
        if (s.gpioPinCount < 255) ++s.gpioPinCount;
        writeRegister(s, gpioFunctionRegister, s.mconReg);
    } else {
        Edit(34 + pin)->setEnabled(false);
        Edit(50 + pin)->setEnabled(false);
        // The function bits stay set until a touch pad is switched on with no pin left in use.
        if (s.gpioPinCount > 0) --s.gpioPinCount;
    }
}

void TForm1::directionBoxDblClick(int pin) {
    if (!Edit(34 + pin)->isEnabled()) return;
    SessionState& s = state_;
    const auto i = static_cast<std::size_t>(pin);
    const bool highBank = pin >= 8;
    // For example, pin 11 is in the high bank, bit 1 << 3 = 0x08 of register 0x19.
    const auto bit = static_cast<std::uint8_t>(1U << (highBank ? pin - 8 : pin));
    std::uint8_t& direction = highBank ? s.gpioDirHigh : s.gpioDirLow;
    // Bit 0 of gpioIsInput set means input. Turning a pin into an input also resets its level flag
    // and shows level 0 in the neutral colour, with no level write.
    s.gpioIsInput[i] ^= 1U;
    if (s.gpioIsInput[i] & 1U) {
        Edit(34 + pin)->setText(QStringLiteral("   IN"));
        direction = static_cast<std::uint8_t>(direction | bit);
        s.gpioLevelFlag[i] = 0;
        Edit(50 + pin)->setText(QStringLiteral("  0"));
        setBoxColour(Edit(50 + pin), buttonFace());
    } else {
        Edit(34 + pin)->setText(QStringLiteral("   OUT"));
        direction = static_cast<std::uint8_t>(direction & ~bit);
    }
    writeRegister(s, highBank ? directionHighRegister : directionLowRegister, direction);
}

void TForm1::levelBoxDblClick(int pin) {
    if (!Edit(50 + pin)->isEnabled()) return;
    SessionState& s = state_;
    const auto i = static_cast<std::size_t>(pin);
    // An input pin has no level to set.
    if (s.gpioIsInput[i] & 1U) return;
    const bool highBank = pin >= 8;
    // The bit order is reversed: pin 2 is 0x80 >> 2 = 0x20 of 0x1B, and pin 9 is 0x40 of 0x1A.
    const auto bit = static_cast<std::uint8_t>(0x80U >> (highBank ? pin - 8 : pin));
    std::uint8_t& level = highBank ? s.gpioOutHigh : s.gpioOutLow;
    // A set flag means low: L in green with the bit cleared. A clear flag means high: H in red
    // with the bit set.
    s.gpioLevelFlag[i] ^= 1U;
    if (s.gpioLevelFlag[i] & 1U) {
        Edit(50 + pin)->setText(QStringLiteral("   L"));
        setBoxColour(Edit(50 + pin), touchGreen());
        level = static_cast<std::uint8_t>(level & ~bit);
    } else {
        Edit(50 + pin)->setText(QStringLiteral("   H"));
        setBoxColour(Edit(50 + pin), levelRed());
        level = static_cast<std::uint8_t>(level | bit);
    }
    writeRegister(s, highBank ? levelHighRegister : levelLowRegister, level);
}

}  // namespace quor
