// Wires every control of the main window to its behaviour. Check boxes run theirs on every
// change of the ticked state, so a tick set by start-up, the model switch, the readback or the
// import has the same effect as a click.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "mainwindow/tform1.h"

namespace quor {

void TForm1::connectBehaviours() {
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) { ComboBox1Click(index); });
    connect(ComboBox2, &QComboBox::activated, this, [this](int index) { ComboBox2Click(index); });

    connect(CheckBox(1), &QCheckBox::toggled, this, [this] { addressBoxClick(1, 2, 0xAC); });
    connect(CheckBox(2), &QCheckBox::toggled, this, [this] { addressBoxClick(2, 1, 0xAE); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    // CheckBox3 is the hidden 1.5MHz choice; bits 1..0 of MCON per box.
    const std::uint8_t frequencyCodes[5] = {0, 0, 1, 2, 3};
    for (int n = 3; n <= 7; ++n) {
        const std::uint8_t code = frequencyCodes[n - 3];
        connect(CheckBox(n), &QCheckBox::toggled, this,
                [this, n, code] { frequencyBoxClick(n, code); });
    }
    connect(CheckBox(8), &QCheckBox::toggled, this, [this] { CheckBox8Click(); });
    connect(CheckBox(11), &QCheckBox::toggled, this, [this] { CheckBox11Click(); });

    for (int k = 0; k < 16; ++k) {
        SignallingLineEdit* threshold = Edit(18 + k);
        connect(threshold, &SignallingLineEdit::characterKeyPressed, this,
                [this, k] { thresholdKeyPress(k); });
        connect(threshold, &SignallingLineEdit::keyReleased, this,
                [this, k](int code) { thresholdKeyUp(k, code); });
        connect(threshold, &SignallingLineEdit::exited, this, [this, k] { thresholdExit(k); });
        connect(CheckBox(12 + k), &QCheckBox::toggled, this, [this, k] { touchEnableClick(k); });

        connect(CheckBox(28 + k), &QCheckBox::toggled, this, [this, k] { gpioBoxClick(k); });
        connect(Edit(34 + k), &SignallingLineEdit::doubleClicked, this,
                [this, k] { directionBoxDblClick(k); });
        connect(Edit(50 + k), &SignallingLineEdit::doubleClicked, this, [this, k] { levelBoxDblClick(k); });
    }
}

}  // namespace quor
