#include "display/tform3.h"

namespace quor {

void TForm3::connectBehaviours() {}

}  // namespace quor
