#include "ui/window_teardown.h"

#include <QWidget>

namespace quor {

// Blocking rather than disconnecting: it also holds back connections made by helpers that use
// their own object as context, which the window does not know of.
void endBehaviours(QWidget& window) {
    window.blockSignals(true);
    for (QObject* child : window.findChildren<QObject*>()) child->blockSignals(true);
}

}  // namespace quor
