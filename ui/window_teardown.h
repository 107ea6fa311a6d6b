#pragma once
// A window's behaviours hang on its widgets' signals, connected with the window (or a helper
// object) as context. While the window is destroyed its widgets still emit some: hiding the
// window takes the focus from its focused box, whose exit signal fires, and a behaviour run then
// works on a window whose own part is already gone. Every window therefore calls this first in
// its destructor: from then on nothing the window or its widgets emit reaches a behaviour.
class QWidget;

namespace quor {

void endBehaviours(QWidget& window);

}  // namespace quor
