#pragma once
// A red line of text along a window's bottom edge that counts what the program had to leave out
// (reports it dropped). Hidden while there is nothing to count; it keeps to the bottom edge as
// the window is resized.
#include "ui/status_line.h"

namespace quor {

class WarningStatusLine : public StatusLine {
    Q_OBJECT
  public:
    // The line is a child of `window`, found by `objectName`.
    WarningStatusLine(QWidget& window, const QString& objectName)
        : StatusLine(window, objectName, 0, Qt::red) {}
};

}  // namespace quor
