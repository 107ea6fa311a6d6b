// The import of waveform data files on any content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/regular_file_reader.h"
#include "recording/waveform_file.h"

namespace {

// What readTextLines does with a file, on bytes in memory: a UTF-8 byte order mark dropped,
// lines cut by the file reader's own splitter, each read by importWaveformLine.
void importWaveformBytes(std::string_view bytes, quor::WaveformValues& lastValue,
                         std::size_t& accepted) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const quor::LineCallback take = [&](std::string_view line) {
        if (line.size() > quor::waveformLineKeep) std::abort();
        if (quor::importWaveformLine(line, lastValue)) ++accepted;
    };
    quor::LineSplitter splitter(quor::waveformLineKeep);
    // Two pieces, so that lines and CR LF pairs split between reads are fuzzed too.
    const std::size_t half = bytes.size() / 2;
    splitter.feed(bytes.substr(0, half), take);
    splitter.feed(bytes.substr(half), take);
    splitter.finish(take);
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
