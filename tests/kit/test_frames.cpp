// Command frames: exact bytes, the shared buffer's leftovers, and silence without a kit.
#include <gtest/gtest.h>

#include <vector>

#include "kit/core/frames.h"

namespace quor {
namespace {

// Stands in for the kit's write handle: every write is recorded whole before its result is
// decided, reads always time out, and attributes and report length are never available.
class RecordingDevice : public hid::HidDevice {
public:
    bool attributes(hid::Attributes&) override { return false; }
    bool inputReportLength(std::uint16_t&) override { return false; }
    int read(std::uint8_t*, std::size_t, int) override { return hid::readTimeout; }
    int write(const std::uint8_t* buf, std::size_t length) override {
        frames.emplace_back(buf, buf + length);
        // With failWrites the frame is still recorded, so a test can count attempted writes even
        // though each one reports -1.
        return failWrites ? -1 : static_cast<int>(length);
    }
    void close() override {}
    std::vector<std::vector<std::uint8_t>> frames;
    bool failWrites = false;
};

class FramesTest : public ::testing::Test {
protected:
    // These addressing values appear in every frame, at bytes 3 (chip), 5 (bus address) and 6
    // (supply).
    void SetUp() override {
        device = std::make_shared<RecordingDevice>();
        s.writeHandle = device;
        s.chipCode = 1;
        s.busAddress = 0xAC;
        s.supplyCode = 5;
    }
    // Returns the first n bytes of the recorded frame at index frame; the default 11 covers the
    // header up to the checksum at byte 10.
    std::vector<std::uint8_t> head(std::size_t frame, std::size_t n = 11) {
        const auto& f = device->frames.at(frame);
        return {f.begin(), f.begin() + static_cast<long>(n)};
    }
    SessionState s;
    std::shared_ptr<RecordingDevice> device;
};

TEST_F(FramesTest, RegisterWriteBytesAndChecksum) {
    writeRegister(s, 0x00, 0x04);
    ASSERT_EQ(device->frames.size(), 1u);
    EXPECT_EQ(device->frames[0].size(), 65u);
    // Byte 10 is the low byte of bytes 2..8 summed: 0x06+0x01+0xAA+0xAC+0x05+0x00+0x04 = 0x166,
    // which gives 0x66.
    EXPECT_EQ(head(0), (std::vector<std::uint8_t>{0x00, 0x3A, 0x06, 0x01, 0xAA, 0xAC, 0x05, 0x00, 0x04,
                                                  0x00, 0x66}));
}

// Here bytes 2..8 sum to 0x06+0x01+0xA5+0xAC+0x05+0xA5+0x00 = 0x202, and only 0x02 is kept.
TEST_F(FramesTest, CommandChecksumKeepsLowByte) {
    sendCommand(s, 0xA5);
    EXPECT_EQ(head(0), (std::vector<std::uint8_t>{0x00, 0x3A, 0x06, 0x01, 0xA5, 0xAC, 0x05, 0xA5, 0x00,
                                                  0x00, 0x02}));
}

TEST_F(FramesTest, ThresholdBlockCarriesSixteenThresholds) {
    for (int k = 0; k < 16; ++k) s.keyThreshold(k) = static_cast<std::uint8_t>(k + 1);
    sendThresholds(s);
    const auto& f = device->frames.at(0);
    EXPECT_EQ(f[2], 0x13);
    EXPECT_EQ(f[4], 0xAE);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(f[7 + k], k + 1);
    // The checksum still covers bytes 2..8 only, so just the first two thresholds enter it: the
    // sum is 0x176 and byte 23 holds 0x76.
    EXPECT_EQ(f[23], (0x13 + 0x01 + 0xAE + 0xAC + 0x05 + 0x01 + 0x02) & 0xFF);
}

TEST_F(FramesTest, RegisterImageChecksumInByte40AndBytes37To39Untouched) {
    s.commandBuffer[37] = 0x11;
    s.commandBuffer[38] = 0x22;
    s.commandBuffer[39] = 0x33;
    for (int i = 0; i < 30; ++i) s.registerImage[i] = static_cast<std::uint8_t>(0x40 + i);
    sendRegisterImage(s);
    const auto& f = device->frames.at(0);
    EXPECT_EQ(f[2], 0x13);
    EXPECT_EQ(f[4], 0xAF);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(f[7 + i], 0x40 + i);
    EXPECT_EQ(f[37], 0x11);
    EXPECT_EQ(f[38], 0x22);
    EXPECT_EQ(f[39], 0x33);
    // The same checksum a short frame with these bytes 2..8 would carry.
    EXPECT_EQ(f[40], (0x13 + 0x01 + 0xAF + 0xAC + 0x05 + 0x40 + 0x41) & 0xFF);
}

// Frames are built in one shared command buffer: a short frame rewrites only its header, data and
// checksum, so bytes 11..40 left by the register image go out again unchanged.
TEST_F(FramesTest, ShortFrameAfterLongFrameCarriesLeftovers) {
    for (int i = 0; i < 30; ++i) s.registerImage[i] = static_cast<std::uint8_t>(0x80 + i);
    sendRegisterImage(s);
    writeRegister(s, 0x21, 0x11);
    const auto& longFrame = device->frames.at(0);
    const auto& shortFrame = device->frames.at(1);
    EXPECT_EQ(shortFrame[7], 0x21);
    EXPECT_EQ(shortFrame[8], 0x11);
    // The short frame clears byte 9 even though the long frame had image data there.
    EXPECT_EQ(shortFrame[9], 0x00);
    for (int i = 11; i <= 40; ++i) EXPECT_EQ(shortFrame[i], longFrame[i]) << "byte " << i;
}

// Changing the state between calls changes the second frame's addressing bytes, so nothing is
// cached from the first call.
TEST_F(FramesTest, AddressingBytesComeFromStateAtCallTime) {
    writeRegister(s, 0x03, 0x0C);
    s.busAddress = 0xAE;
    s.supplyCode = 3;
    s.chipCode = 4;
    sendCommand(s, 0xA5);
    EXPECT_EQ(head(1)[3], 4);
    EXPECT_EQ(head(1)[5], 0xAE);
    EXPECT_EQ(head(1)[6], 3);
}

TEST_F(FramesTest, WriteErrorsAreIgnored) {
    device->failWrites = true;
    writeRegister(s, 0x00, 0x04);
    sendThresholds(s);
    // Both frames are attempted; the first failure does not stop the second.
    EXPECT_EQ(device->frames.size(), 2u);
}

// With no write handle set, none of the four senders touches the command buffer, not even to clear
// the marker left at byte 20.
TEST(FramesWithoutKit, NothingBuiltNothingWritten) {
    SessionState s;
    s.chipCode = 1;
    s.busAddress = 0xAC;
    s.commandBuffer[20] = 0x77;
    const auto before = s.commandBuffer;
    writeRegister(s, 0x00, 0x04);
    sendCommand(s, 0xA5);
    sendThresholds(s);
    sendRegisterImage(s);
    EXPECT_EQ(s.commandBuffer, before);
}

}  // namespace
}  // namespace quor
