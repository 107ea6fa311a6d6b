// The number rule of the typed boxes on any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)quor::parseNumberText(text);
    return 0;
}
