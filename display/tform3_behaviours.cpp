/*
 * Defines TForm3's connectBehaviours and its two per-report plotting entry points.
 */
#include "display/tform3.h"

namespace quor {

void TForm3::connectBehaviours() {}
void TForm3::plotWaveformFrame() {}
void TForm3::plotWaveformSingle() {}

}  // namespace quor
