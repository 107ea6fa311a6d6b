#pragma once
// Background colours of edit boxes (touch indicators, GPIO level boxes), set and read the same
// way everywhere so that tests can check them.
#include <QColor>

class QWidget;

namespace quor {

inline QColor touchGreen() { return QColor(0, 128, 0); }
inline QColor levelRed() { return QColor(255, 0, 0); }
QColor buttonFace();

void setBoxColour(QWidget* box, const QColor& colour);
QColor boxColour(const QWidget* box);

}  // namespace quor
