#pragma once
// A tool window whose figures follow live data refreshes itself while it is shown, and costs
// nothing while hidden: refreshed on showing, then every intervalMs until hidden.
#include <functional>

class QWidget;

namespace quor {

void refreshWhileShown(QWidget& window, int intervalMs, std::function<void()> refresh);

}  // namespace quor
