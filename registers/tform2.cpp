/*
 * Builds the register window's widgets, connects their behaviours, then seeds the registerImage
 * start values; the destructor hands the window to endBehaviours.
 */
#include "registers/tform2.h"

#include "ui/window_teardown.h"

namespace quor {

TForm2::TForm2(SessionState& state, Platform& platform, QWidget* parent)
    : QWidget(parent), state_(state), platform_(platform) {
    setObjectName(QStringLiteral("Form2"));
    buildWidgets();
    connectBehaviours();
    FormCreate();
}

TForm2::~TForm2() {
    endBehaviours(*this);
}

void TForm2::FormCreate() {
    auto& image = state_.registerImage;
    image[17] = 0x11;
    image[18] = 0x20;
    const std::uint8_t rows3to9[] = {0x00, 0x08, 0x02, 0x02, 0x10, 0x10, 0x04};
    // Row 3 lands in slot 21 and row 9 in slot 27, as rowSlot's 18 + row maps them, so key-disable
    // slots 19 and 20 stay untouched.
    for (int i = 0; i < 7; ++i) image[static_cast<std::size_t>(21 + i)] = rows3to9[i];
}

}  // namespace quor
