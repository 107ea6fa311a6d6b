// The import of waveform data files on any content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display/core/waveform_file.h"

namespace {

// The import's entry for bytes held in memory: lines cut at CR, LF or CR LF, a UTF-8 byte order
// mark dropped, over-long lines cut to waveformLineKeep, each read by importWaveformLine. This is
// what readTextLines does with a file; when the file reader gains an entry point for bytes in
// memory, point this at it.
void importWaveformBytes(std::string_view bytes, quor::WaveformValues& lastValue,
                         std::size_t& accepted) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        std::string_view line = bytes.substr(start, end - start);
        if (line.size() > quor::waveformLineKeep) line = line.substr(0, quor::waveformLineKeep);
        if (quor::importWaveformLine(line, lastValue)) ++accepted;
    };
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c != '\r' && c != '\n') continue;
        take(at);
        if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        start = at + 1;
    }
    if (start < bytes.size()) take(bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quor::WaveformValues lastValue{};
    std::size_t accepted = 0;
    importWaveformBytes(std::string_view(reinterpret_cast<const char*>(data), size), lastValue,
                        accepted);
    for (std::uint16_t v : lastValue) {
        if (v >= quor::waveformInvalidFrom) std::abort();
    }
    return 0;
}
