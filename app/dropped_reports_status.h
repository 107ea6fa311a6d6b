#pragma once
// The status line of the main window that tells how many kit reports were dropped because the
// windows fell too far behind the kit. Hidden while none were.
#include <cstdint>

class QWidget;

namespace quor {

class WarningStatusLine;

class DroppedReportsStatus {
public:
    // Adds the line, named "droppedReportsLabel", along the bottom edge of the main window.
    explicit DroppedReportsStatus(QWidget& mainWindow);
    void show(std::uint64_t dropped);

private:
  WarningStatusLine* line_;  // a child of the main window
};

}  // namespace quor
