// The model switch: sets chip code and key count, brings the window's controls into the set the
// model offers and asks the chip for its state. Every tick it makes runs the box's behaviour;
// chipSwitching silences those that test it (frequency, touch enables of keys 8..15, GPIO).
// The order of the steps is behaviour: frames sent by touch-enable boxes during a K switch carry
// the new chip code, during an R5 switch the previous one.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>

#include "keychart/key_chart.h"
#include "kit/core/frames.h"
#include "mainwindow/tform1.h"
#include "registers/tform2.h"

namespace quor {

namespace {
constexpr std::uint8_t mcon8KeyBit = 0x10;
}  // namespace

void TForm1::setTicked(int checkBox, bool ticked) {
    CheckBox(checkBox)->setChecked(ticked);
}

// The frequency boxes show the family's default choice; their behaviours are silenced by the
// switch, so MCON keeps its frequency bits.
void TForm1::showFamilyFrequency(bool r5Family) {
    setTicked(4, r5Family);
    setTicked(5, !r5Family);
    setTicked(6, false);
    setTicked(7, false);
    // The switch's upper-case spelling; English keeps the unit as the form spells it.
    CheckBox(4)->setText(r5Family ? QCoreApplication::translate("TForm1", "4MHZ")
                                  : QCoreApplication::translate("TForm1", "1MHZ"));
}

void TForm1::applyKRegisterLayout() {
    if (form2_ != nullptr) form2_->applyKRegisterLayout();
    Button(6)->setEnabled(true);
    CheckBox(1)->setEnabled(true);
    CheckBox(2)->setEnabled(true);
}

void TForm1::applyR5RegisterLayout() {
    if (form2_ != nullptr) form2_->applyR5RegisterLayout();
    Button(6)->setEnabled(false);
    CheckBox(1)->setEnabled(false);
    CheckBox(2)->setEnabled(false);
}

void TForm1::ComboBox1Click(int index) {
    SessionState& s = state_;
    s.chipSwitching = 1;
    switch (index) {
        case 0:
            switchTo8KeyK(1);
            break;
        case 1:
            switchTo16KeyK(2, 16);
            break;
        case 2:
            switchToR5A();
            break;
        case 3:
            switchToR5B();
            break;
        case 4:
            switchTo8KeyK(5);
            break;
        case 5:
            switchTo16KeyK(6, 16);
            break;
        // QuorK2A shares chip code 6; the key count 5 marks it until the closing command is chosen.
        case 6:
            switchTo16KeyK(6, 5);
            break;
        default:
            break;
    }
    s.chipSwitching = 0;
}

void TForm1::switchTo8KeyK(std::uint8_t chipCode) {
    SessionState& s = state_;
    s.chipCode = chipCode;
    s.keyCount = 8;
    GroupBox(2)->setEnabled(true);
    GroupBox(5)->setEnabled(true);
    for (int n = 20; n <= 27; ++n) {
        setTicked(n, false);
        CheckBox(n)->setEnabled(false);
    }
    for (int first : {36, 28, 36}) {
        for (int n = first; n < first + 8; ++n) {
            setTicked(n, false);
            CheckBox(n)->setEnabled(false);
        }
    }
    for (int n = 12; n <= 19; ++n) {
        setTicked(n, true);
        CheckBox(n)->setEnabled(true);
    }
    for (int n = 26; n <= 33; ++n) Edit(n)->setEnabled(false);
    for (int n : {1, 2, 4, 5, 6, 7}) CheckBox(n)->setEnabled(true);
    showFamilyFrequency(false);
    applyKRegisterLayout();
    keyChart_->resetKeyBars();
    s.mconReg |= mcon8KeyBit;
    s.r5qSelected = 0;
    s.registerImage[static_cast<std::size_t>(mconSlot(s.chipCode))] = s.mconReg;
    sendCommand(s, command::readback);
}

void TForm1::switchTo16KeyK(std::uint8_t chipCode, std::uint8_t keyCount) {
    SessionState& s = state_;
    s.chipCode = chipCode;
    s.keyCount = keyCount;
    GroupBox(2)->setEnabled(true);
    GroupBox(5)->setEnabled(true);
    for (int n = 20; n <= 27; ++n) {
        setTicked(n, true);
        CheckBox(n)->setEnabled(true);
    }
    for (int n = 36; n <= 43; ++n) {
        setTicked(n, false);
        CheckBox(n)->setEnabled(false);
    }
    for (int n = 12; n <= 19; ++n) {
        setTicked(n, true);
        CheckBox(n)->setEnabled(true);
    }
    for (int n = 26; n <= 33; ++n) Edit(n)->setEnabled(true);
    for (int n : {1, 2, 4, 5, 6, 7}) CheckBox(n)->setEnabled(true);
    showFamilyFrequency(false);
    applyKRegisterLayout();
    s.r5qSelected = 0;
    s.mconReg &= static_cast<std::uint8_t>(~mcon8KeyBit);
    s.registerImage[static_cast<std::size_t>(mconSlot(s.chipCode))] = s.mconReg;
    if (s.keyCount == 5) {
        sendCommand(s, command::k2aSetup);
        s.keyCount = 16;
    } else if (s.keyCount == 16) {
        sendCommand(s, command::readback);
    }
}

void TForm1::switchToR5A() {
    SessionState& s = state_;
    GroupBox(2)->setEnabled(false);
    GroupBox(5)->setEnabled(false);
    for (int n = 12; n <= 19; ++n) setTicked(n, true);
    for (int n = 12; n <= 19; ++n) CheckBox(n)->setEnabled(false);
    for (int n = 26; n <= 33; ++n) Edit(n)->setEnabled(false);
    for (int n : {1, 2, 4, 5, 6, 7}) CheckBox(n)->setEnabled(false);
    showFamilyFrequency(true);
    for (int n = 20; n <= 27; ++n) {
        setTicked(n, false);
        CheckBox(n)->setEnabled(false);
    }
    for (int n = 28; n <= 43; ++n) {
        setTicked(n, false);
        CheckBox(n)->setEnabled(false);
    }
    applyR5RegisterLayout();
    s.r5qSelected = 1;
    s.keyCount = 8;
    s.chipCode = 3;
    sendCommand(s, command::readback);
}

void TForm1::switchToR5B() {
    SessionState& s = state_;
    GroupBox(2)->setEnabled(false);
    GroupBox(5)->setEnabled(false);
    for (int n = 12; n <= 19; ++n) setTicked(n, true);
    for (int n = 12; n <= 19; ++n) CheckBox(n)->setEnabled(false);
    for (int n : {1, 2, 4, 5, 6, 7}) CheckBox(n)->setEnabled(false);
    showFamilyFrequency(true);
    for (int n = 26; n <= 29; ++n) Edit(n)->setEnabled(true);
    for (int n = 30; n <= 33; ++n) Edit(n)->setEnabled(false);
    for (int n = 20; n <= 25; ++n) setTicked(n, true);
    setTicked(26, false);
    setTicked(27, false);
    for (int n = 20; n <= 27; ++n) CheckBox(n)->setEnabled(false);
    applyR5RegisterLayout();
    s.r5qSelected = 1;
    s.keyCount = 12;
    s.chipCode = 4;
    sendCommand(s, command::readback);
}

}  // namespace quor
