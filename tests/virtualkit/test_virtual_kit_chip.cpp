// The chip behind the virtual kit: answers to each command, the two readback layouts and their
// error forms, the register file's start values, waveform and pad-capacitance reports.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/virtualkit/vkit_test_support.h"
#include "virtualkit/virtual_kit.h"

namespace quor::virtualkit {
namespace {

using test::Bytes;
using test::FrameBytes;

// A kit in manual mode with the program's two handles open.
class ChipTest : public ::testing::Test {
  protected:
    // Builds a fresh manual-mode kit with the given chip code and opens a write and a read handle
    // on the kit. The helpers below use kit, writer and reader, so start must run first. strict
    // sets strictModelMatch; the readback cases show it refuses frames from other codes that are
    // otherwise accepted.
    void start(std::uint8_t chipCode, bool strict = false) {
        VirtualKit::Options o;
        o.streaming = false;
        o.chipCode = chipCode;
        o.strictModelMatch = strict;
        kit = std::make_unique<VirtualKit>(o);
        writer = kit->open(kit->kitPath(), false);
        reader = kit->open(kit->kitPath(), true);
    }

    // The write must take all 65 bytes; a short count fails the test at once.
    void send(const FrameBytes& frame) { ASSERT_EQ(writer->write(frame.data(), 65), 65); }

    // With no stream running, everything queued for the reader after the send is the frame's
    // answer.
    std::vector<Bytes> answers(const FrameBytes& frame) {
        send(frame);
        return test::readAll(reader);
    }

    // Exactly one answer is expected. If none comes, 65 zero bytes are returned so the caller's
    // indexing stays in range while the failure is still recorded.
    Bytes onlyAnswer(const FrameBytes& frame) {
        auto got = answers(frame);
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? Bytes(65) : got.front();
    }

    std::unique_ptr<VirtualKit> kit;
    hid::DevicePtr writer, reader;
};

// One case: chip code, register and value for a write frame.
struct EchoCase {
    std::uint8_t chip, reg, value;
};

class RegisterEcho : public ChipTest, public ::testing::WithParamInterface<EchoCase> {};

// A write answer has type 0xAA in byte 4, the register in byte 7 and the value in byte 8, and the
// register file holds the value afterwards.
TEST_P(RegisterEcho, WriteIsStoredAndEchoed) {
    const EchoCase c = GetParam();
    start(c.chip);
    const Bytes r = onlyAnswer(test::writeFrame(c.chip, c.reg, c.value));
    EXPECT_TRUE(test::reportPassesCheck(r));
    EXPECT_EQ(r[4], 0xAA);
    EXPECT_EQ(r[7], c.reg);
    EXPECT_EQ(r[8], c.value);
    EXPECT_EQ(kit->chipRegister(c.reg), c.value);
}

// The rows cover chip codes 1 to 6 and registers in the threshold range, the 0x20 block and higher
// addresses.
INSTANTIATE_TEST_SUITE_P(Registers, RegisterEcho,
                         ::testing::Values(EchoCase{1, 0x00, 0x0C}, EchoCase{2, 0x0F, 0x18},
                                           EchoCase{1, 0x21, 0x15}, EchoCase{3, 0x20, 0x03},
                                           EchoCase{4, 0x5A, 0xAA}, EchoCase{6, 0x3A, 0x5A},
                                           EchoCase{5, 0x40, 0xFF}));

// Each copy breaks one thing in a good frame: its byte 10 plus one, byte 1, byte 0, or byte 4 set
// to 0xAE with byte 10 recomputed. None is answered, and register 0x00 keeps its start value 4.
TEST_F(ChipTest, FramesFailingTheCheckGetNoAnswerAndChangeNothing) {
    start(1);
    const FrameBytes good = test::writeFrame(1, 0x00, 0x09);
    FrameBytes badSum = good;
    badSum[10] += 1;
    FrameBytes badMarker = good;
    badMarker[1] = 0x3B;
    FrameBytes badId = good;
    badId[0] = 1;
    FrameBytes sumInWrongPlace = good;  // a long frame carries its checksum elsewhere
    sumInWrongPlace[4] = 0xAE;
    sumInWrongPlace[10] = test::sumLow(sumInWrongPlace, 2, 8);
    for (const auto& f : {badSum, badMarker, badId, sumInWrongPlace})
        EXPECT_TRUE(answers(f).empty());
    EXPECT_EQ(kit->chipRegister(0x00), 4);
}

// The 0xA5 readback for code 1 holds sixteen thresholds at bytes 7 to 22, all 4 at start, followed
// by the fourteen-byte block listed in config at bytes 23 to 36.
TEST_F(ChipTest, KReadbackCarriesTheStartValuesInItsLayout) {
    start(1);
    const Bytes r = onlyAnswer(test::commandFrame(1, 0xA5));
    EXPECT_TRUE(test::reportPassesCheck(r));
    EXPECT_EQ(r[4], 0xA5);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(r[7 + k], 4) << k;
    const Bytes config{2, 0x11, 0x20, 0x00, 0xFF, 0x00, 0x08, 0x02, 0x02, 0x10, 0x10, 0x04, 0, 0};
    EXPECT_EQ(Bytes(r.begin() + 23, r.begin() + 37), config);
}

// Code 1 starts with 0x11 in byte 24 and 0xFF in byte 27, which is register 0x24. Code 2 clears
// bit 4 of byte 24 and all of register 0x24, whose set bits switch keys off.
TEST_F(ChipTest, SixteenKeyKChipStartsWithAllKeysOnAndBitFourClear) {
    start(2);
    const Bytes r = onlyAnswer(test::commandFrame(2, 0xA5));
    EXPECT_EQ(r[24], 0x01);
    EXPECT_EQ(r[26], 0x00);
    EXPECT_EQ(r[27], 0x00);
}

// Distinct values from 0x41 upward go into the listed registers, and each must appear at its byte.
// The map is not in address order: 0x1B comes before 0x1A, and bytes 39 and 40 stay zero.
TEST_F(ChipTest, KReadbackPlacesEveryRegister) {
    start(2);
    const std::vector<std::pair<std::uint8_t, int>> regToByte{
        {0x07, 14}, {0x08, 15}, {0x0F, 22}, {0x20, 23}, {0x24, 27}, {0x25, 28}, {0x2D, 36},
        {0x18, 37}, {0x19, 38}, {0x1B, 41}, {0x1A, 42}, {0x30, 43}, {0x37, 50}, {0x3A, 51}};
    std::uint8_t value = 0x41;
    for (const auto& [reg, byte] : regToByte) kit->setChipRegister(reg, value++);
    const Bytes r = onlyAnswer(test::commandFrame(2, 0xA5));
    value = 0x41;
    for (const auto& [reg, byte] : regToByte) EXPECT_EQ(r[byte], value++) << std::hex << int(reg);
    EXPECT_EQ(r[39], 0);
    EXPECT_EQ(r[40], 0);
}

// On code 4 the readback carries twelve thresholds at bytes 7 to 18; here 8 to 11 are set to their
// own numbers. Register 0x20 (work mode) follows at 19 and 0x21 (sensitivity) at 20, unlike code
// 1, where 0x20 holds the sensitivity.
TEST_F(ChipTest, R5ReadbackSwapsWorkModeAndSensitivityAndUsesItsRows) {
    start(4);
    for (std::uint8_t k = 8; k < 12; ++k) kit->setChipRegister(k, static_cast<std::uint8_t>(k));
    const Bytes r = onlyAnswer(test::commandFrame(4, 0xA5));
    EXPECT_TRUE(test::reportPassesCheck(r));
    for (int k = 0; k < 8; ++k) EXPECT_EQ(r[7 + k], 4);
    for (int k = 8; k < 12; ++k) EXPECT_EQ(r[7 + k], k);
    EXPECT_EQ(r[19], 0x01) << "work mode, register 0x20";
    EXPECT_EQ(r[20], 2) << "sensitivity, register 0x21";
    // Rows 2..8 of the register window: registers 0x22, 0x23..0x27, 0x2A.
    EXPECT_EQ(Bytes(r.begin() + 21, r.begin() + 28),
              (Bytes{0x20, 0x00, 0x08, 0x02, 0x02, 0x10, 0x10}));
}

// One readback case: the kit's start code, strict matching, the command, the chip code written
// into the frame, the expected marker, and the byte that holds sensitivity 2 in a configuration
// answer.
struct ReadbackCase {
    const char* name;
    std::uint8_t model;
    bool strict;
    std::uint8_t command;
    std::uint8_t frameChip;
    int marker;  // 0: a configuration; 0x3A: no match
    int sensitivityByte;
};

class ReadbackForm : public ChipTest, public ::testing::WithParamInterface<ReadbackCase> {};

// An answer is either the no-match form, with a marker in byte 8 and byte 10 zero, or a
// configuration with threshold 4 in byte 8 and sensitivity at the layout's byte.
TEST_P(ReadbackForm, LayoutFollowsTheFramesChipCode) {
    const ReadbackCase c = GetParam();
    start(c.model, c.strict);
    const Bytes r = onlyAnswer(test::commandFrame(c.frameChip, c.command));
    EXPECT_TRUE(test::reportPassesCheck(r));
    EXPECT_EQ(r[4], 0xA5);
    if (c.marker != 0) {
        EXPECT_EQ(r[8], c.marker);
        EXPECT_EQ(r[10], 0);
    } else {
        EXPECT_EQ(r[8], 4);
        EXPECT_EQ(r[c.sensitivityByte], 2);
    }
}

// Codes 1 and 5 answer each other's frames unless strict. A code-2 frame on a code-3 kit, or a
// code-4 frame on code 6, gets no match, as do codes 0 and 7. Command 0x5C with code 6 is answered
// by kits 6 and 1, but not by 1 when strict and not by 4.
INSTANTIATE_TEST_SUITE_P(
    Models, ReadbackForm,
    ::testing::Values(ReadbackCase{"SameModel", 1, false, 0xA5, 1, 0, 23},
                      ReadbackCase{"SameFamily", 1, false, 0xA5, 5, 0, 23},
                      ReadbackCase{"SameFamilyStrict", 1, true, 0xA5, 5, 0x3A, 0},
                      ReadbackCase{"SameModelStrict", 5, true, 0xA5, 5, 0, 23},
                      ReadbackCase{"KFrameOnR5", 3, false, 0xA5, 2, 0x3A, 0},
                      ReadbackCase{"R5FrameOnK", 6, false, 0xA5, 4, 0x3A, 0},
                      ReadbackCase{"R5FrameOnR5", 3, false, 0xA5, 4, 0, 20},
                      ReadbackCase{"ChipCodeZero", 1, false, 0xA5, 0, 0x3A, 0},
                      ReadbackCase{"ChipCodeSeven", 6, false, 0xA5, 7, 0x3A, 0},
                      ReadbackCase{"FiveKeyOnK4B", 6, true, 0x5C, 6, 0, 23},
                      ReadbackCase{"FiveKeyOnK3A", 1, false, 0x5C, 6, 0, 23},
                      ReadbackCase{"FiveKeyOnK3AStrict", 1, true, 0x5C, 6, 0x3A, 0},
                      ReadbackCase{"FiveKeyOnR5", 4, false, 0x5C, 6, 0x3A, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With a loose connection only the readback is answered, with 0x3B in byte 8 instead of
// thresholds. A write gets no answer and changes nothing. Clearing the flag brings back threshold
// 4.
TEST_F(ChipTest, LooseConnectionAnswersOnlyTheReadbackAndWithItsMarker) {
    start(1);
    kit->setLooseConnection(true);
    const Bytes r = onlyAnswer(test::commandFrame(1, 0xA5));
    EXPECT_EQ(r[8], 0x3B);
    EXPECT_EQ(r[10], 0);
    EXPECT_TRUE(answers(test::writeFrame(1, 0x00, 9)).empty());
    EXPECT_EQ(kit->chipRegister(0x00), 4);
    kit->setLooseConnection(false);
    EXPECT_EQ(onlyAnswer(test::commandFrame(1, 0xA5))[8], 4);
}

// 0xAB is answered with one 0xAA report per register: 0x20 to 0x2D, 0x30 to 0x37, then 0x3A, 23 in
// all. Each report's value byte equals the current register, including 0x5E in 0x33.
TEST_F(ChipTest, RegisterReadEchoesConfigurationAndStatusRegisters) {
    start(1);
    kit->setChipRegister(0x33, 0x5E);
    const auto got = answers(test::commandFrame(1, 0xAB));
    std::vector<int> regs;
    for (const Bytes& r : got) {
        EXPECT_EQ(r[4], 0xAA);
        EXPECT_TRUE(test::reportPassesCheck(r));
        EXPECT_EQ(r[8], kit->chipRegister(r[7]));
        regs.push_back(r[7]);
    }
    std::vector<int> expected;
    for (int a = 0x20; a <= 0x2D; ++a) expected.push_back(a);
    for (int a = 0x30; a <= 0x37; ++a) expected.push_back(a);
    expected.push_back(0x3A);
    EXPECT_EQ(regs, expected);
}

// A 0xAE long frame with sixteen bytes loads registers 0 to 15 with 1 to 16, sends no answer, and
// leaves 0x20 at 2.
TEST_F(ChipTest, ThresholdBlockLoadsSixteenThresholdsSilently) {
    start(2);
    Bytes thresholds;
    for (std::uint8_t k = 0; k < 16; ++k) thresholds.push_back(static_cast<std::uint8_t>(k + 1));
    EXPECT_TRUE(answers(test::longFrame(2, 0xAE, thresholds)).empty());
    for (std::uint8_t k = 0; k < 16; ++k) EXPECT_EQ(kit->chipRegister(k), k + 1);
    EXPECT_EQ(kit->chipRegister(0x20), 2);
}

// The 30 image bytes split 16 and 14. 0x80 to 0x8F go to registers 0x00 to 0x0F, and 0x90 to 0x9D
// go to 0x20 to 0x2D, so 0x2E stays 0.
TEST_F(ChipTest, RegisterImageLoadsThresholdsAndRegisters20To2D) {
    start(1);
    Bytes image(30);
    for (std::size_t i = 0; i < 30; ++i) image[i] = static_cast<std::uint8_t>(0x80 + i);
    EXPECT_TRUE(answers(test::longFrame(1, 0xAF, image)).empty());
    EXPECT_EQ(kit->chipRegister(0x00), 0x80);
    EXPECT_EQ(kit->chipRegister(0x0F), 0x8F);
    EXPECT_EQ(kit->chipRegister(0x20), 0x90);
    EXPECT_EQ(kit->chipRegister(0x2D), 0x9D);
    EXPECT_EQ(kit->chipRegister(0x2E), 0x00);
}

// Changing byte 23 spoils the long frame. A checksum that is valid for a short frame at byte 10
// does not rescue it, so register 0x00 keeps 4.
TEST_F(ChipTest, LongFrameWithAShortFramesChecksumPlaceIsIgnored) {
    start(1);
    FrameBytes f = test::longFrame(1, 0xAE, Bytes(16, 9));
    f[23] += 1;
    f[10] = test::sumLow(f, 2, 8);
    send(f);
    EXPECT_EQ(kit->chipRegister(0x00), 4);
}

// 0x57 has no direct answer but turns waveform mode on. Each step then sends a 0x57 report of
// sixteen words from byte 7: the eight keys of code 1 read between 1200 and 1500 and the rest read
// 0. 0x5A ends the mode, and the next step sends a 0x5A report.
TEST_F(ChipTest, KWaveformCarriesSixteenChannelsAndStopsWith5A) {
    start(1);
    EXPECT_TRUE(answers(test::commandFrame(1, 0x57)).empty());
    EXPECT_TRUE(kit->waveformMode());
    kit->step();
    auto r = test::readReport(reader);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[4], 0x57);
    EXPECT_TRUE(test::reportPassesCheck(*r));
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_GT(test::word(*r, 7 + 2 * k), 1200u) << k;
        EXPECT_LT(test::word(*r, 7 + 2 * k), 1500u) << k;
    }
    for (std::size_t k = 8; k < 16; ++k) EXPECT_EQ(test::word(*r, 7 + 2 * k), 0u) << "key off";
    send(test::commandFrame(1, 0x5A));
    EXPECT_FALSE(kit->waveformMode());
    kit->step();
    EXPECT_EQ((*test::readReport(reader))[4], 0x5A);
}

// On code 3, register 0x5A chooses the streamed key. With the finger off, 0x2A and 0x7A give a
// value above 1200 at byte 7, while 0x00, 0x8A and 0x2B give 0xFF. readAll drops the write's echo
// before each step.
TEST_F(ChipTest, R5WaveformStreamsTheKeyChosenByRegister5A) {
    start(3);
    kit->setFingerEnabled(false);
    send(test::commandFrame(3, 0x57));
    struct Case {
        std::uint8_t select;
        bool streamed;
    };
    for (const Case c : {Case{0x00, false}, Case{0x2A, true}, Case{0x7A, true}, Case{0x8A, false},
                         Case{0x2B, false}}) {
        send(test::writeFrame(3, 0x5A, c.select));
        test::readAll(reader);
        kit->step();
        const auto r = test::readReport(reader);
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)[4], 0x57);
        if (c.streamed) {
            EXPECT_GT(test::word(*r, 7), 1200u) << std::hex << int(c.select);
        } else {
            EXPECT_EQ((*r)[7], 0xFF) << std::hex << int(c.select);
        }
    }
}

// Picofarads are 10000 × sensitivity × (2^(1/raw) − 1), so raw must be nonzero. For example, raw
// 1000 at sensitivity 2 gives about 0.000693 × 20000 ≈ 13.9 pF.
double shownPicofarads(unsigned raw, int sensitivity) {
    return (std::pow(2.0, 1.0 / raw) - 1.0) * 10000.0 * sensitivity;
}

// The 0xB6 report holds sixteen raw words. At sensitivities 2, 1 and 7, the eight connected pads
// read 5 to 30 pF and the rest read under 1 pF.
TEST_F(ChipTest, PadValuesReadAsBelievableCapacitanceAtAnySensitivity) {
    start(1);
    for (std::uint8_t sensitivity : {std::uint8_t{2}, std::uint8_t{1}, std::uint8_t{7}}) {
        kit->setChipRegister(0x20, sensitivity);
        const Bytes r = onlyAnswer(test::commandFrame(1, 0xB6));
        EXPECT_EQ(r[4], 0xB6);
        EXPECT_TRUE(test::reportPassesCheck(r));
        for (std::size_t k = 0; k < 16; ++k) {
            const unsigned raw = test::word(r, 7 + 2 * k);
            ASSERT_GT(raw, 0u);
            const double pf = shownPicofarads(raw, sensitivity);
            if (k < 8) {
                EXPECT_GT(pf, 5.0) << k;
                EXPECT_LT(pf, 30.0) << k;
            } else {
                EXPECT_LT(pf, 1.0) << "pad " << k << " is not connected on an 8-key chip";
            }
        }
    }
}

// Answers join the queue in send order between stepped reports: stream, write echo, stream,
// readback.
TEST_F(ChipTest, AnswersComeBetweenStreamReportsInOrder) {
    start(1);
    kit->step();
    send(test::writeFrame(1, 0x01, 5));
    kit->step();
    send(test::commandFrame(1, 0xA5));
    std::vector<int> types;
    for (const Bytes& r : test::readAll(reader)) types.push_back(r[4]);
    EXPECT_EQ(types, (std::vector<int>{0x5A, 0xAA, 0x5A, 0xA5}));
}

// Changing the code to 4 resets the registers for that chip, so 0x21 holds 2, and a code-1
// readback now gets the no-match marker.
TEST_F(ChipTest, SwitchingTheModelPowersUpTheNewFamily) {
    start(1);
    kit->setChipCode(4);
    EXPECT_EQ(kit->chipCode(), 4);
    EXPECT_EQ(kit->chipRegister(0x21), 2) << "sensitivity lives in 0x21 on R5 chips";
    EXPECT_EQ(onlyAnswer(test::commandFrame(1, 0xA5))[8], 0x3A);
}

}  // namespace
}  // namespace quor::virtualkit
