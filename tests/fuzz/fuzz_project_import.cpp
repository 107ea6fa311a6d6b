// The import of project and program files on any content: lines cut as the file reader cuts
// them (bounded length), parsed, and applied to a register image as the import applies them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "registers/core/import_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quor::registers;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RegisterImage image{};
    std::uint8_t chipCode = 1;
    std::uint8_t busAddress = 0xAC;
    for (const ImportStep& step : parseImportBytes(bytes)) {
        applyImportStep(step, image, chipCode, busAddress);
    }
    if (chipCode < 1 || chipCode > 6 || (busAddress != 0xAC && busAddress != 0xAE)) std::abort();
    return 0;
}
