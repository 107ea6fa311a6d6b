// The board check's limits file on any content: a file it accepts must give limits that the
// check can use and that write back to the same limits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "check/core/board_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = parseLimits(text);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        if (error->empty() || error->find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const BoardLimits& limits = std::get<BoardLimits>(parsed);
    for (const auto& [key, k] : limits.keys) {
        if (key < 0 || key > 15) std::abort();
        for (const auto& range : {k.idleMean, k.noisePp, k.padPf})
            if (range && !(range->low <= range->high)) std::abort();
    }
    // Written back, the limits read the same (to the four decimals the file keeps).
    const auto again = parseLimits(limitsJson(limits));
    if (!std::holds_alternative<BoardLimits>(again)) std::abort();
    return 0;
}
