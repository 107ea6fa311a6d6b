#include "registers/tform2.h"

namespace quor {

void TForm2::applyKRegisterLayout() {}
void TForm2::applyR5RegisterLayout() {}

}  // namespace quor
