// The report decoder on any bytes of any length, for every chip code and key count.
// Byte 0 picks the chip code (bits 0-2), the key count (bit 3: 16, else 8) and whether the
// checksum is made right (bit 4), so that most inputs reach the type rules; bytes 1-2 are the
// declared input report length (any value: the kit may declare up to 1024); the rest is the
// report, copied as the reader copies it (at most the 65-byte buffer).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kit/core/decoder.h"

namespace {

using namespace quor;

// Checks what the decoder hands out instead of drawing it.
class CheckingSink : public DecoderSink {
  public:
    void showKeyValue(int key, std::uint16_t) override { require(key >= 0 && key < 16); }
    void showTouchAndPins(std::uint16_t, std::uint16_t) override {}
    void drawThresholdMarkers(std::uint8_t key, std::int32_t) override { require(key < 16); }
    void plotWaveformFrame() override {}
    void plotWaveformSingle() override {}
    void appendWaveformLog(const std::uint8_t* bytes, std::size_t count) override {
        require(count <= 65);
        unsigned sum = 0;
        for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
        sink_ += sum;
    }
    void setMainEditText(int n, const std::string& text) override {
        require(n >= 1 && n <= 60 && !text.empty());
    }
    void setRegisterEditText(int n, const std::string& text) override {
        require(n >= 1 && n <= 20 && !text.empty());
    }
    void untickTouchEnable(int key) override { require(key >= 0 && key < 16); }
    void setTouchColour(int n, bool) override { require(n >= 1 && n <= 60); }
    void showMessage(const std::string& text) override { require(!text.empty()); }

  private:
    static void require(bool holds) {
        if (!holds) std::abort();
    }
    unsigned sink_ = 0;  // keeps the reads of the log bytes
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    SessionState s;
    s.chipCode = data[0] & 0x07;
    s.keyCount = (data[0] & 0x08) != 0 ? 16 : 8;
    const bool fixChecksum = (data[0] & 0x10) != 0;
    s.inputReportLength = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
    const std::size_t copied = std::min(size - 3, s.reportBuffer.size());
    std::copy_n(data + 3, copied, s.reportBuffer.begin());
    const std::size_t length = std::min<std::size_t>(s.inputReportLength, s.reportBuffer.size());
    if (fixChecksum && length >= 2) {
        unsigned sum = 0;
        for (std::size_t i = 1; i + 1 < length; ++i) sum += s.reportBuffer[i];
        s.reportBuffer[length - 1] = static_cast<std::uint8_t>(~sum);
    }
    CheckingSink sink;
    decodeReport(s, sink);
    return 0;
}
