#include "registers/tform2.h"

namespace quor {

void TForm2::connectBehaviours() {}

}  // namespace quor
