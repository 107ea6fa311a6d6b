// Per-key thresholds and touch enables. A typed threshold is committed by Enter or by leaving
// the box after typing; a touch-enable box switches the key's pad on or off and locks or
// releases the pin's GPIO controls.
#include <QCheckBox>

#include "keychart/key_chart.h"
#include "kit/core/frames.h"
#include "mainwindow/tform1.h"
#include "ui/box_colour.h"
#include "ui/number_text_qt.h"

namespace quor {

namespace {
constexpr std::uint8_t keyDisableLowRegister = 0x23;
constexpr std::uint8_t keyDisableHighRegister = 0x24;
// The touch-enable boxes clear the GPIO function bits in register 0x21 on every chip model.
constexpr std::uint8_t gpioFunctionRegister = 0x21;
constexpr std::uint8_t gpioFunctionBits = 0x60;
constexpr int gpioSettleMs = 100;
}  // namespace

void TForm1::thresholdKeyPress(int key) {
    state_.thresholdEditPending[static_cast<std::size_t>(key)] = 1;
}

void TForm1::thresholdKeyUp(int key, int code) {
    if (code != SignallingLineEdit::keyEnter) return;
    state_.thresholdEditPending[static_cast<std::size_t>(key)] = 0;
    commitThreshold(key);
}

void TForm1::thresholdExit(int key) {
    auto& pending = state_.thresholdEditPending[static_cast<std::size_t>(key)];
    if (pending == 0) return;
    pending = 0;
    commitThreshold(key);
}

// No range check: the box keeps the full value, the chip and the image get its low 8 bits and
// the chart decides how the full value is drawn.
void TForm1::commitThreshold(int key) {
    const std::optional<std::int32_t> value = parseNumberText(Edit(18 + key)->text());
    if (!value) return;
    const auto low8 = static_cast<std::uint8_t>(*value);
    Edit(18 + key)->setText(QString::number(*value));
    state_.keyThreshold(key) = low8;
    keyChart_->drawThresholdMarkers(static_cast<std::uint8_t>(key), *value);
    writeRegister(state_, static_cast<std::uint8_t>(key), low8);
}

void TForm1::touchEnableClick(int key) {
    SessionState& s = state_;
    const bool highBank = key >= 8;
    if (highBank && s.chipSwitching != 0) return;
    const auto bit = static_cast<std::uint8_t>(1U << (highBank ? key - 8 : key));
    std::uint8_t& disabled = highBank ? s.keyDisableHigh : s.keyDisableLow;
    std::uint8_t& image = s.registerImage[highBank ? slot::keyDisableHigh : slot::keyDisableLow];
    const std::uint8_t reg = highBank ? keyDisableHighRegister : keyDisableLowRegister;
    QCheckBox* gpioBox = CheckBox(28 + key);
    SignallingLineEdit* directionBox = Edit(34 + key);
    SignallingLineEdit* levelBox = Edit(50 + key);

    if (CheckBox(12 + key)->isChecked()) {
        levelBox->setEnabled(false);
        // Unticking a ticked GPIO box runs its behaviour now and counts gpioPinCount down.
        gpioBox->setChecked(false);
        gpioBox->setEnabled(false);
        directionBox->setEnabled(false);
        directionBox->setText(QStringLiteral("  TP"));
        setBoxColour(directionBox, buttonFace());
        levelBox->setText(QStringLiteral("  0"));
        setBoxColour(levelBox, buttonFace());
        disabled = static_cast<std::uint8_t>(disabled & ~bit);
        image = static_cast<std::uint8_t>(image & ~bit);
        writeRegister(s, reg, disabled);
        if (s.gpioPinCount == 0) {
            // The chip needs the pad write to settle before its GPIO function is switched off.
            platform_.pause->milliseconds(gpioSettleMs);
            setMcon(static_cast<std::uint8_t>(s.mconReg & ~gpioFunctionBits));
            writeRegister(s, gpioFunctionRegister, s.mconReg);
        }
    } else {
        // Pins 0..7 can serve as GPIO only on QuorK3B.
        if (highBank || s.chipCode == 2) gpioBox->setEnabled(true);
        disabled = static_cast<std::uint8_t>(disabled | bit);
        image = static_cast<std::uint8_t>(image | bit);
        writeRegister(s, reg, disabled);
    }
}

}  // namespace quor
