// The board file's parser on any content, and the panel a board it accepts drives: every value
// it lets through must be one the panel can scan with.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "virtualkit/board_file.h"
#include "virtualkit/key_signals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quor::virtualkit;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const BoardResult result = parseBoard(text);
    if (result.board.has_value() == !result.error.empty()) std::abort();
    if (!result.board) return 0;
    for (const KeyFigures& key : result.board->keys) {
        if (!(key.padPf > 0) || !std::isfinite(key.padPf)) std::abort();
        if (key.fault == PadFault::open && key.padPf > 0.3) std::abort();
    }
    KeySignals signals(1, *result.board);
    for (const double t : {0.0, 0.05, 1.0, 2.5, 7.3, 30.0, 1e5}) {
        (void)signals.differences(t, 0xFFFF, 1.0);
        (void)signals.differences(t, 0x00A5, 3.6);
    }
    return 0;
}
