#pragma once
// The main window's threshold boxes (Edit18 + key), reached by their form names: a tool that
// sets a threshold types it into the box and confirms it with Enter, so the value takes the same
// path, rules and frames as one typed by hand.
#include <cstdint>

class QLineEdit;
class QWidget;

namespace quor {

// The box of key k; a missing box is a programming error (see ui/find_child.h).
QLineEdit* thresholdBox(const QWidget& mainWindow, int key);

// Types value into the key's box and presses Enter; false, with nothing typed, when the box is
// disabled on the selected model.
bool typeThreshold(const QWidget& mainWindow, int key, int value);

// The keys 0..keyCount-1 whose boxes are enabled, one bit per key.
std::uint16_t keysWithEnabledBoxes(const QWidget& mainWindow, int keyCount);

}  // namespace quor
