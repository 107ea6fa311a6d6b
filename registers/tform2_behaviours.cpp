// The register rows commit a typed value straight to the chip, the read-back button asks the kit
// for the chip's registers, and the offline boxes send the kit's offline commands.
#include <QCheckBox>
#include <QPushButton>
#include <array>
#include <optional>

#include "kit/core/frames.h"
#include "base/number_text.h"
#include "registers/tform2.h"

namespace quor {
namespace {

struct RowRegisters {
    std::uint8_t k;
    std::uint8_t r5;
};

// Rows 1..20 (index row - 1). Row 19 only displays a register and never commits.
constexpr std::array<RowRegisters, 20> rowRegisters{{
    {0x21, 0x20}, {0x22, 0x22}, {0x25, 0x23}, {0x26, 0x24}, {0x27, 0x25},
    {0x28, 0x26}, {0x29, 0x27}, {0x2A, 0x2A}, {0x2B, 0x2B}, {0x2C, 0x2C},
    {0x2D, 0x2D}, {0x30, 0x30}, {0x31, 0x31}, {0x32, 0x32}, {0x33, 0x33},
    {0x34, 0x34}, {0x35, 0x35}, {0x36, 0x36}, {0x37, 0x37}, {0x3A, 0x3A},
}};

constexpr int displayOnlyRow = 19;
constexpr int enterOnlyRow = 18;
constexpr int lastImagedRow = 11;

// registerImage slot behind rows 1..11. Row 1 is the work-mode register, whose slot depends on
// the family; rows 3..11 skip the key-disable slots 19 and 20.
int rowSlot(int row, std::uint8_t chipCode) {
    if (row == 1) return mconSlot(chipCode);
    if (row == 2) return slot::bur;
    return 18 + row;
}

constexpr std::array<std::uint8_t, 4> offlineCommands{0, command::offlineSave, command::offlineView,
                                                      command::offlineClear};

}  // namespace

void TForm2::connectBehaviours() {
    for (int row = 1; row <= 20; ++row) {
        if (row == displayOnlyRow) continue;
        SignallingLineEdit* edit = Edit(row);
        connect(edit, &SignallingLineEdit::characterKeyPressed, this, [this, row] { editPending(row) = 1; });
        connect(edit, &SignallingLineEdit::keyReleased, this, [this, row](int key) { EditKeyUp(row, key); });
        if (row != enterOnlyRow)
            connect(edit, &SignallingLineEdit::exited, this, [this, row] { EditExit(row); });
    }
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    for (int n = 1; n <= 3; ++n)
        connect(CheckBox(n), &QCheckBox::toggled, this, [this, n] { offlineCheckBoxClick(n); });
}

// One flag per committing row: rows 1..18, then row 20.
std::uint8_t& TForm2::editPending(int row) {
    const int index = row == 20 ? 18 : row - 1;
    return state_.registerEditPending[static_cast<std::size_t>(index)];
}

void TForm2::EditKeyUp(int row, int key) {
    if (key != SignallingLineEdit::keyEnter) return;
    editPending(row) = 0;
    commitRow(row);
}

// Leaving a box only commits typing that Enter has not committed yet.
void TForm2::EditExit(int row) {
    if (editPending(row) == 0) return;
    editPending(row) = 0;
    commitRow(row);
}

void TForm2::commitRow(int row) {
    SignallingLineEdit* edit = Edit(row);
    const QByteArray text = edit->text().toLatin1();
    const std::optional<std::int32_t> value =
        parseNumberText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (!value) return;

    // The box shows the value in full; only its low byte reaches the image and the chip.
    edit->setText(QString::number(*value));
    const auto byte = static_cast<std::uint8_t>(*value & 0xFF);
    if (row <= lastImagedRow)
        state_.registerImage[static_cast<std::size_t>(rowSlot(row, state_.chipCode))] = byte;
    const RowRegisters& registers = rowRegisters[static_cast<std::size_t>(row - 1)];
    writeRegister(state_, state_.r5qSelected == 1 ? registers.r5 : registers.k, byte);
}

void TForm2::Button1Click() {
    Button1->setEnabled(false);
    sendCommand(state_, command::readRegisters);
    platform_.pause->milliseconds(10);
    Button1->setEnabled(true);
}

// At most one offline box is ticked; unticking, by hand or by another box, sends nothing.
void TForm2::offlineCheckBoxClick(int n) {
    if (!CheckBox(n)->isChecked()) return;
    for (int other = 1; other <= 3; ++other) {
        if (other != n) CheckBox(other)->setChecked(false);
    }
    sendCommand(state_, offlineCommands[static_cast<std::size_t>(n)]);
}

}  // namespace quor
