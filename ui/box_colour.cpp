/*
 * Sets and reads an edit box's background through its palette: the colour goes into both the Base
 * and Window roles, and is read back from Base.
 */
#include "ui/box_colour.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace quor {

QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }

void setBoxColour(QWidget* box, const QColor& colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    box->setPalette(palette);
    // Auto-fill makes the widget paint the palette's Window colour behind itself.
    box->setAutoFillBackground(true);
}

QColor boxColour(const QWidget* box) { return box->palette().color(QPalette::Base); }

}  // namespace quor
