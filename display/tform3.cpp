#include "display/tform3.h"

namespace quor {

TForm3::TForm3(SessionState& state, Platform& platform, QWidget* parent)
    : QWidget(parent), state_(state), platform_(platform) {
    setObjectName(QStringLiteral("Form3"));
    buildWidgets();
    connectBehaviours();
}

TForm3::~TForm3() = default;

}  // namespace quor
