// The report decoder, byte by byte, through a sink that records what the windows are told.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "kit/core/decoder.h"

namespace quor {
namespace {

// Turns every decoder callback into something the tests can inspect. Values, touch and marker
// calls become strings in calls. Box texts go into maps keyed by box number, so a box written
// twice keeps its last text.
class RecordingSink : public DecoderSink {
public:
    void showKeyValue(int key, std::uint16_t raw) override { log("value", key, raw); }
    void showTouchAndPins(std::uint16_t mask, std::uint16_t pins) override { log("touch", mask, pins); }
    void drawThresholdMarkers(std::uint8_t key, std::int32_t t) override { log("markers", key, t); }
    void plotWaveformFrame() override { calls.push_back("frame"); }
    void plotWaveformSingle() override { calls.push_back("single"); }
    void appendWaveformLog(const std::uint8_t* bytes, std::size_t count) override {
        logLines.emplace_back(bytes, bytes + count);
    }
    void setMainEditText(int n, const std::string& text) override { mainText[n] = text; }
    void setRegisterEditText(int n, const std::string& text) override { regText[n] = text; }
    void untickTouchEnable(int key) override { unticked.push_back(key); }
    void setTouchColour(int n, bool touched) override { colour[n] = touched ? 1 : 0; }
    void showMessage(const std::string& text) override { messages.push_back(text); }

    // Formats as "<what> <a> <b>", for example "value 0 258".
    void log(const char* what, long a, long b) {
        std::ostringstream os;
        os << what << ' ' << a << ' ' << b;
        calls.push_back(os.str());
    }
    std::vector<std::string> calls;
    std::vector<std::vector<std::uint8_t>> logLines;
    std::map<int, std::string> mainText, regText;
    std::map<int, int> colour;
    std::vector<int> unticked;
    std::vector<std::string> messages;
};

class DecoderTest : public ::testing::Test {
protected:
    // Defaults for every test: a 65-byte report, chip code 1, 8 keys and sensitivity 2. Tests that
    // use another chip or key count set it before decoding.
    void SetUp() override {
        s.inputReportLength = 65;
        s.chipCode = 1;
        s.keyCount = 8;
        s.sensitivity = 2;
    }
    // Frames a report of the given type with a correct checksum in byte 64.
    void report(std::uint8_t type, std::initializer_list<std::pair<int, std::uint8_t>> bytes) {
        // Byte 1 = 0x3B and the type in byte 4 make the header. The checksum is the 8-bit
        // complement of the sum of bytes 1..63, leaving out byte 0. It fits only the 65-byte form.
        s.reportBuffer.fill(0);
        s.reportBuffer[1] = 0x3B;
        s.reportBuffer[4] = type;
        for (auto [n, v] : bytes) s.reportBuffer[static_cast<std::size_t>(n)] = v;
        unsigned sum = 0;
        for (int i = 1; i < 64; ++i) sum += s.reportBuffer[static_cast<std::size_t>(i)];
        s.reportBuffer[64] = static_cast<std::uint8_t>(~sum);
    }
    SessionState s;
    RecordingSink sink;
};

// 0x3B + 0x5A = 0x95, and its 8-bit complement is 0x6A. Trying all 256 last bytes shows that only
// that one passes.
TEST_F(DecoderTest, ChecksumPassesExactlyWithComplementByte) {
    s.reportBuffer.fill(0);
    s.reportBuffer[1] = 0x3B;
    s.reportBuffer[4] = 0x5A;  // bytes 1..63 sum to 0x95
    for (int last = 0; last < 256; ++last) {
        s.reportBuffer[64] = static_cast<std::uint8_t>(last);
        EXPECT_EQ(reportChecksumOk(s), last == 0x6A) << last;
    }
}

TEST_F(DecoderTest, ChecksumUsesDeclaredLengthAndNeverPastTheBuffer) {
    // With a declared length of 9 the checksum moves to byte 8 and covers bytes 1..7, giving the
    // same 0x6A.
    s.inputReportLength = 9;
    s.reportBuffer.fill(0);
    s.reportBuffer[1] = 0x3B;
    s.reportBuffer[4] = 0x5A;
    s.reportBuffer[8] = static_cast<std::uint8_t>(~(0x3B + 0x5A));
    EXPECT_TRUE(reportChecksumOk(s));
    s.inputReportLength = 1000;  // a kit declaring more than the buffer holds
    // Only requires that an oversized declared length raises no fatal gtest failure.
    EXPECT_NO_FATAL_FAILURE(reportChecksumOk(s));
}

// A kit declaring a 128-byte input report (129 with the id byte): its checksum is at byte 128
// and covers every declared byte; decoding and the log line take the whole report.
TEST_F(DecoderTest, LongDeclaredReportIsCheckedAtItsLastByteAndLoggedWhole) {
    // The buffer must be grown to match the declared 129 bytes. Bytes 1..127 are summed and the
    // complement goes in byte 128.
    s.inputReportLength = 129;
    s.reportBuffer.resize(129);
    s.reportBuffer.fill(0);
    s.reportBuffer[1] = 0x3B;
    s.reportBuffer[4] = 0x57;
    s.reportBuffer[7] = 0x01;
    s.reportBuffer[100] = 0x40;  // beyond the 65-byte form, still under the checksum
    unsigned sum = 0;
    for (int i = 1; i < 128; ++i) sum += s.reportBuffer[static_cast<std::size_t>(i)];
    s.reportBuffer[128] = static_cast<std::uint8_t>(~sum);
    EXPECT_TRUE(reportChecksumOk(s));
    s.reportBuffer[100] = 0x41;
    EXPECT_FALSE(reportChecksumOk(s)) << "byte 100 is under the checksum";
    s.reportBuffer[100] = 0x40;
    // Taken before decoding, because decoding may clear bytes. The log line must equal all 129
    // bytes as received.
    const std::vector<std::uint8_t> raw(s.reportBuffer.begin(), s.reportBuffer.end());
    decodeReport(s, sink);
    ASSERT_EQ(sink.logLines.size(), 1u);
    EXPECT_EQ(sink.logLines[0], raw);
}

// Bytes 0..59 are zeroed while 60..64, which hold the checksum among others, keep their old value.
TEST_F(DecoderTest, ClearLeavesBytes60To64) {
    s.reportBuffer.fill(0xEE);
    clearReportBuffer(s);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(s.reportBuffer[i], 0) << i;
    for (int i = 60; i < 65; ++i) EXPECT_EQ(s.reportBuffer[i], 0xEE) << i;
}

// A checksum off by one bit, and a valid report of unknown type 0x42, both leave the buffer as
// read. Neither produces any sink call.
TEST_F(DecoderTest, BadChecksumAndUnknownTypeLeaveBufferAsRead) {
    report(0x5A, {{7, 1}});
    s.reportBuffer[64] ^= 1;
    const auto bad = s.reportBuffer;
    decodeReport(s, sink);
    EXPECT_EQ(s.reportBuffer, bad);
    report(0x42, {{7, 1}});
    const auto unknown = s.reportBuffer;
    decodeReport(s, sink);
    EXPECT_EQ(s.reportBuffer, unknown);
    EXPECT_TRUE(sink.calls.empty());
}

// With 8 keys, only key values 0..7 are reported, from big-endian pairs starting at byte 7. Bytes
// 7–8 (0x01, 0x02) give 258 and bytes 21–22 give 7, so byte 23 is ignored. Touch comes from bytes
// 57–58 (0x8001 = 32769) and pins from 59–60 (3), making 9 calls. Header byte 1 is cleared
// afterwards.
TEST_F(DecoderTest, KeyValuesOnlyForKeyCountThenTouchAndPins) {
    report(0x5A, {{7, 0x01}, {8, 0x02}, {21, 0x00}, {22, 0x07}, {23, 0x09}, {57, 0x80}, {58, 0x01},
                  {59, 0x00}, {60, 0x03}});
    decodeReport(s, sink);
    ASSERT_EQ(sink.calls.size(), 9u);
    EXPECT_EQ(sink.calls[0], "value 0 258");
    EXPECT_EQ(sink.calls[7], "value 7 7");
    EXPECT_EQ(sink.calls[8], "touch 32769 3");
    EXPECT_EQ(s.reportBuffer[1], 0);
}

// Chip code 1 plots a whole frame and chip code 3 a single trace. Either way the report is logged
// whole, matching the bytes before decoding.
TEST_F(DecoderTest, WaveformPlotsByFamilyAndLogsWholeReport) {
    report(0x57, {{7, 0x12}});
    const auto raw = s.reportBuffer;
    decodeReport(s, sink);
    s.chipCode = 3;
    report(0x57, {{7, 0x12}});
    decodeReport(s, sink);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"frame", "single"}));
    ASSERT_EQ(sink.logLines.size(), 2u);
    EXPECT_EQ(sink.logLines[0], std::vector<std::uint8_t>(raw.begin(), raw.end()));
}

// Readback (0xA5) with byte 10 zero is an error form. Byte 8 of 0x3A or 0x3B picks the message,
// and no threshold or box changes. The sink is renewed for each case, so messages holds only that
// case's text. Byte 8 is cleared.
TEST_F(DecoderTest, ReadbackErrorFormsShowBoxAndChangeNothing) {
    struct Case {
        std::uint8_t b8;
        const char* text;
    };
    for (const Case c : {Case{0x3A, decodertext::selectMatchingChip}, Case{0x3B, decodertext::looseConnection}}) {
        sink = RecordingSink();
        s.keyThreshold(0) = 4;
        report(0xA5, {{7, 0x20}, {8, c.b8}, {10, 0}});
        decodeReport(s, sink);
        EXPECT_EQ(sink.messages, std::vector<std::string>{c.text});
        EXPECT_EQ(s.keyThreshold(0), 4);
        EXPECT_TRUE(sink.mainText.empty());
        EXPECT_EQ(s.reportBuffer[8], 0);
    }
}

// Here byte 10 is nonzero, so byte 8 is key 1's threshold, shown in box 19: main box 18 + key.
TEST_F(DecoderTest, ReadbackWithB10NonZeroIsAConfiguration) {
    report(0xA5, {{8, 0x3A}, {10, 0x05}});
    decodeReport(s, sink);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(s.keyThreshold(1), 0x3A);
    EXPECT_EQ(sink.mainText[19], "3AH");
}

// K-family layout under chip code 1 with 8 keys. Bytes 7..14 set keys 0..7, and byte 23 sets
// sensitivity and register image 16. Byte 24 sets MCON, byte 26 keyDisableLow and byte 27 image
// 20. The set bits of 0x21 (keys 0 and 5) and of 0xFF (keys 8..15) are the keys whose touch enable
// gets unticked.
TEST_F(DecoderTest, ReadbackKFamilyFillsStateAndBoxes) {
    report(0xA5, {{7, 0x04}, {14, 0x0C}, {15, 0x33}, {23, 12}, {24, 0x13}, {25, 0x20}, {26, 0x21},
                  {27, 0xFF}, {28, 0x01}, {36, 0x09}, {37, 0x0A}, {38, 0x0B}, {41, 0x0C}, {42, 0x0D},
                  {43, 0x30}, {51, 0x3A}});
    decodeReport(s, sink);
    EXPECT_EQ(sink.mainText[18], "04H");
    EXPECT_EQ(sink.mainText[25], "0CH");
    EXPECT_EQ(s.keyThreshold(8), 0);  // chip code 1: bytes 15.. are not thresholds
    EXPECT_EQ(sink.mainText[1], "0CH");
    EXPECT_EQ(s.sensitivity, 12);
    EXPECT_EQ(s.registerImage[16], 12);
    EXPECT_EQ(s.mconReg, 0x13);  // keyCount 8 keeps bit 4
    EXPECT_EQ(sink.regText[1], "13H");
    EXPECT_EQ(s.registerImage[18], 0x20);
    EXPECT_EQ(s.keyDisableLow, 0x21);
    EXPECT_EQ(s.registerImage[20], 0xFF);
    EXPECT_EQ(sink.unticked, (std::vector<int>{0, 5, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(sink.regText[3], "01H");
    EXPECT_EQ(s.registerImage[29], 0x09);
    EXPECT_EQ(s.gpioDirLow, 0x0A);
    EXPECT_EQ(s.gpioDirHigh, 0x0B);
    EXPECT_EQ(s.gpioOutLow, 0x0C);
    EXPECT_EQ(s.gpioOutHigh, 0x0D);
    EXPECT_EQ(sink.regText[12], "30H");
    EXPECT_EQ(sink.regText[20], "3AH");
    EXPECT_EQ(s.reportBuffer[7], 0);
}

// With 16 keys, bit 4 of MCON is cleared (0x13 becomes 0x03), even under chip code 6. Only chip
// code 2 also takes bytes 15..22 as thresholds for keys 8..15. State is rebuilt for each case, so
// the report length is set again.
TEST_F(DecoderTest, ReadbackSixteenKeysClearsBit4AndChipCodeDecidesThresholds) {
    struct Case {
        std::uint8_t chip;
        std::uint8_t keys;
        std::uint8_t mcon;
        int thresholds;
    };
    for (const Case c : {Case{1, 8, 0x13, 8}, Case{2, 16, 0x03, 16}, Case{6, 16, 0x03, 8}}) {
        s = SessionState();
        s.inputReportLength = 65;
        s.chipCode = c.chip;
        s.keyCount = c.keys;
        report(0xA5, {{15, 0x07}, {22, 0x09}, {24, 0x13}});
        decodeReport(s, sink);
        EXPECT_EQ(s.mconReg, c.mcon);
        EXPECT_EQ(s.registerImage[17], c.mcon);
        EXPECT_EQ(s.keyThreshold(8), c.thresholds == 16 ? 0x07 : 0) << int(c.chip);
        EXPECT_EQ(s.keyThreshold(15), c.thresholds == 16 ? 0x09 : 0) << int(c.chip);
    }
}

// Chip code 4 with 12 keys: bytes 15..18 give keys 8..11. Byte 19 is MCON and byte 20 is
// sensitivity, the reverse of the K-family image slots 16 and 17. Sensitivity is shown unpadded as
// "9H". No keys are unticked.
TEST_F(DecoderTest, ReadbackR5FamilyUsesItsLayoutAndSlots) {
    s.chipCode = 4;
    s.keyCount = 12;
    report(0xA5, {{15, 0x05}, {18, 0x06}, {19, 0x55}, {20, 9}, {21, 0x20}, {22, 0x01}, {27, 0x06}, {28, 0x77}});
    decodeReport(s, sink);
    EXPECT_EQ(s.keyThreshold(8), 0x05);
    EXPECT_EQ(s.keyThreshold(11), 0x06);
    EXPECT_EQ(s.mconReg, 0x55);
    EXPECT_EQ(s.sensitivity, 9);
    EXPECT_EQ(sink.mainText[1], "9H");
    EXPECT_EQ(sink.regText[1], "55H");
    EXPECT_EQ(s.registerImage[16], 0x55);  // register 0x20: MCON on these chips
    EXPECT_EQ(s.registerImage[17], 9);
    EXPECT_EQ(s.registerImage[21], 0x01);
    EXPECT_EQ(s.registerImage[26], 0x06);
    EXPECT_EQ(s.registerImage[27], 0);  // byte 28 is not part of this layout
    EXPECT_TRUE(sink.unticked.empty());
}

// One register echo: chip code, register number and expected box. Box 0 means no box is written.
struct EchoCase {
    std::uint8_t chip;
    std::uint8_t reg;
    bool mainBox;
    int box;
    const char* text;
};

class EchoTest : public DecoderTest, public ::testing::WithParamInterface<EchoCase> {};

// Echo report 0xAA carries the register in byte 7 and the value 3 in byte 8. Exactly one box of
// the expected kind gets the text.
TEST_P(EchoTest, ShowsInTheFamilysBox) {
    const EchoCase c = GetParam();
    s.chipCode = c.chip;
    report(0xAA, {{7, c.reg}, {8, 3}});
    decodeReport(s, sink);
    const auto& boxes = c.mainBox ? sink.mainText : sink.regText;
    const auto& others = c.mainBox ? sink.regText : sink.mainText;
    if (c.box == 0) {
        EXPECT_TRUE(sink.mainText.empty());
        EXPECT_TRUE(sink.regText.empty());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.at(c.box), c.text);
        EXPECT_TRUE(others.empty());
    }
    EXPECT_EQ(s.keyThreshold(3), 0);  // an echo changes no image
}

INSTANTIATE_TEST_SUITE_P(
    Echo, EchoTest,
    ::testing::Values(EchoCase{1, 0x03, true, 21, "03H"}, EchoCase{1, 0x20, true, 1, "3H"},
                      EchoCase{3, 0x20, false, 1, "03H"}, EchoCase{3, 0x21, true, 1, "3H"},
                      EchoCase{1, 0x21, false, 1, "03H"}, EchoCase{1, 0x23, false, 0, ""},
                      EchoCase{3, 0x23, false, 3, "03H"}, EchoCase{3, 0x24, false, 4, "03H"},
                      EchoCase{1, 0x25, false, 3, "03H"}, EchoCase{3, 0x25, false, 5, "03H"},
                      EchoCase{1, 0x27, false, 5, "03H"}, EchoCase{3, 0x27, false, 7, "03H"},
                      EchoCase{1, 0x2D, false, 11, "03H"}, EchoCase{1, 0x37, false, 19, "03H"},
                      EchoCase{4, 0x3A, false, 20, "03H"}, EchoCase{1, 0x10, false, 0, ""},
                      EchoCase{1, 0x40, false, 0, ""}, EchoCase{1, 0x2E, false, 0, ""}));

// Touch report 0x58 sets colours only under chip code 3. Mask byte 7 = 0xFF sets none. 0x08
// colours boxes 2..13, marking 2 and 13 as touched. Chip code 1 sets no colours but still clears
// byte 7.
TEST_F(DecoderTest, TouchMaskOnlyOnR5WithMask) {
    s.chipCode = 3;
    report(0x58, {{7, 0xFF}, {8, 0x01}});
    decodeReport(s, sink);
    EXPECT_TRUE(sink.colour.empty());
    report(0x58, {{7, 0x08}, {8, 0x01}});
    decodeReport(s, sink);
    ASSERT_EQ(sink.colour.size(), 12u);
    for (int n = 2; n <= 13; ++n) EXPECT_EQ(sink.colour[n], n == 2 || n == 13) << n;
    sink.colour.clear();
    s.chipCode = 1;
    report(0x58, {{7, 0x08}, {8, 0x01}});
    decodeReport(s, sink);
    EXPECT_TRUE(sink.colour.empty());
    EXPECT_EQ(s.reportBuffer[7], 0);  // cleared all the same
}

// Type 0xB6 fills 8 boxes for chip codes 5 and 6, 16 for chip code 2, and none for chip code 3.
// Bytes 7–8 (0x03E8 = 1000) give the text padCapacitanceText(1000, 2) returns, while zero bytes
// 9–10 give "--pF".
TEST_F(DecoderTest, PadCapacitanceTextsPerChip) {
    struct Case {
        std::uint8_t chip;
        std::size_t boxes;
    };
    for (const Case c : {Case{5, 8}, Case{2, 16}, Case{6, 8}, Case{3, 0}}) {
        sink = RecordingSink();
        s.chipCode = c.chip;
        report(0xB6, {{7, 0x03}, {8, 0xE8}, {9, 0}, {10, 0}});
        decodeReport(s, sink);
        EXPECT_EQ(sink.mainText.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(sink.mainText[2], "13.868pF");
            EXPECT_EQ(sink.mainText[3], "--pF");
        }
    }
}

// A raw value of 0 shows "--pF" rather than a number. The second argument changes the scale: 1000
// with 2 gives 13.868, 65535 with 1 gives 0.106.
TEST(TextForms, PadCapacitanceFormat) {
    EXPECT_EQ(padCapacitanceText(1000, 2), "13.868pF");
    EXPECT_EQ(padCapacitanceText(0, 2), "--pF");
    EXPECT_EQ(padCapacitanceText(65535, 1), "0.106pF");
}

}  // namespace
}  // namespace quor
