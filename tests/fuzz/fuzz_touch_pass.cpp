// A touch pass from any bytes: recording lines as the reader takes them, and rows of any values,
// times and touch bits through the analysis. Whatever the rows, the presses and the table must
// stay inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tuning/core/key_value_recording.h"
#include "tuning/core/touch_pass.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quor;
    if (size < 3) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The text's first line as a header, every other as a row of that many keys.
    const std::size_t lineEnd = text.find('\n');
    if (const auto keys = keyValueHeaderKeys(text.substr(0, lineEnd)); keys) {
        check(*keys >= 0 && *keys <= 16);
        std::vector<std::uint32_t> values(static_cast<std::size_t>(*keys));
        double seconds = 0;
        std::uint16_t mask = 0;
        std::size_t at = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        while (at < text.size()) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            (void)parseKeyValueRow(text.substr(at, end - at), seconds, values, mask);
            at = end + 1;
        }
    }

    // The bytes as rows: keys, a step of time, then per row its values and two bytes of touch bits.
    const int keyCount = 1 + data[0] % 16;
    const double step = (1 + data[1]) / 10000.0;
    const bool givenIdle = (data[2] & 1) != 0;
    const auto width = static_cast<std::size_t>(keyCount) + 2;
    TouchPassRows rows(keyCount);
    std::vector<std::uint32_t> values(static_cast<std::size_t>(keyCount));
    for (std::size_t r = 0; 3 + (r + 1) * width <= size; ++r) {
        const std::uint8_t* row = data + 3 + r * width;
        for (int k = 0; k < keyCount; ++k) values[static_cast<std::size_t>(k)] = row[k];
        const auto mask = static_cast<std::uint16_t>(row[keyCount] | row[keyCount + 1] << 8);
        rows.add(static_cast<double>(r) * step, values, mask);
    }
    TouchPassOptions options;
    if (givenIdle) options.idle = std::make_pair(0.0, step * (data[2] >> 1));
    options.keySet = static_cast<std::uint16_t>(data[1] * 257);
    const TouchPassResult result = analyzeTouchPass(rows, options);

    check(result.keys.size() == static_cast<std::size_t>(keyCount));
    check(result.coupling.size() == static_cast<std::size_t>(keyCount));
    check(result.idleBegin <= result.idleEnd || !result.error.empty());
    std::size_t lastStart = 0;
    for (const DetectedPress& p : result.presses) {
        check(p.key >= 0 && p.key < keyCount);
        check(p.firstRow >= lastStart);
        check(p.firstRow <= p.steady.begin && p.steady.begin <= p.steady.end);
        check(p.steady.end <= p.endRow && p.endRow <= rows.size());
        lastStart = p.firstRow;
    }
    (void)touchPassCsv(result);
    return 0;
}
