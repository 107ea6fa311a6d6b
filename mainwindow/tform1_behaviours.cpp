#include "mainwindow/tform1.h"

namespace quor {

void TForm1::connectBehaviours() {}

}  // namespace quor
