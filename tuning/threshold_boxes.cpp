/*
 * Reaches key k's threshold box by its form name Edit(18 + k) and drives it the way a user would.
 * typeThreshold sets the text, then sends an Enter press and release. keysWithEnabledBoxes builds
 * a mask from which of the boxes are enabled.
 */
#include "tuning/threshold_boxes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

#include "ui/find_child.h"

namespace quor {
namespace {

// Key 3's box, for example, is Edit21.
constexpr int firstThresholdBox = 18;  // Edit18 + key

}  // namespace

QLineEdit* thresholdBox(const QWidget& mainWindow, int key) {
    return requireChild<QLineEdit>(mainWindow,
                                   QStringLiteral("Edit%1").arg(firstThresholdBox + key));
}

bool typeThreshold(const QWidget& mainWindow, int key, int value) {
    QLineEdit* box = thresholdBox(mainWindow, key);
    // A disabled box is left untouched and the call reports false.
    if (!box->isEnabled()) return false;
    // Typed and confirmed like a user's value: the box's own behaviour commits it.
    box->setText(QString::number(value));
    // Both press and release are sent, in that order, to match a real keystroke.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(box, &press);
    QCoreApplication::sendEvent(box, &release);
    return true;
}

std::uint16_t keysWithEnabledBoxes(const QWidget& mainWindow, int keyCount) {
    std::uint16_t keys = 0;
    // keyCount is clamped to 0..16, so the shift always fits the 16-bit mask, and a negative count
    // gives an empty mask.
    for (int k = 0; k < std::clamp(keyCount, 0, 16); ++k)
        if (thresholdBox(mainWindow, k)->isEnabled())
            keys = static_cast<std::uint16_t>(keys | (1U << k));
    return keys;
}

}  // namespace quor
