#include "mainwindow/tform1.h"

namespace quor {

void TForm1::applyWidthLayout(int /*outerWidth*/) {}

}  // namespace quor
