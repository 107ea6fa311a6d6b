// The virtual kit's stream: report rate against the clock, manual steps, the synthetic finger,
// touch detection with hysteresis, pin levels, R5 touch masks, and report framing throughout.
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

#include "tests/virtualkit/vkit_test_support.h"
#include "virtualkit/chip_model.h"
#include "virtualkit/virtual_kit.h"

namespace quor::virtualkit {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// The clock lambda holds the FakeClock by reference, so the clock must outlive the kit. At most
// 2500 × 1.5 = 3750 reports are produced, well under the 10000 queue, so nothing is dropped.
VirtualKit::Options onFakeClock(test::FakeClock& clock, double rate) {
    VirtualKit::Options o;
    o.reportsPerSecond = rate;
    o.queueCapacity = 10000;
    o.clock = [&clock] { return clock.now; };
    return o;
}

class StreamRate : public ::testing::TestWithParam<double> {};

// The report count follows fake-clock time: about rate reports after 1 s and half as many after a
// further 500 ms. The ±1 allows for rounding at the edges. Stream reports have type 0x5A.
TEST_P(StreamRate, OneSecondOfClockGivesRateReports) {
    const double rate = GetParam();
    test::FakeClock clock;
    VirtualKit kit(onFakeClock(clock, rate));
    auto reader = kit.open(kit.kitPath(), true);
    clock.advance(1s);
    const auto first = test::readAll(reader);
    clock.advance(500ms);
    const auto second = test::readAll(reader);
    EXPECT_NEAR(static_cast<double>(first.size()), rate, 1.0);
    EXPECT_NEAR(static_cast<double>(second.size()), rate / 2, 1.0);
    for (const Bytes& r : first) EXPECT_EQ(r[4], 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Rates, StreamRate, ::testing::Values(10.0, 100.0, 1000.0, 2500.0));

// 200 ms at 100 per second gives 20. Then 100 ms at 1000 per second gives 100, for 120 in all, so
// time before the change is not recounted at the new rate. Rate 0 produces nothing.
TEST(VirtualKitStream, RateChangeTakesEffectFromNow) {
    test::FakeClock clock;
    VirtualKit kit(onFakeClock(clock, 100));
    auto reader = kit.open(kit.kitPath(), true);
    clock.advance(200ms);
    kit.setReportsPerSecond(1000);
    clock.advance(100ms);
    EXPECT_NEAR(static_cast<double>(test::readAll(reader).size()), 20 + 100, 1.0);
    kit.setReportsPerSecond(0);
    clock.advance(1s);
    EXPECT_TRUE(test::readAll(reader).empty()) << "rate 0 pauses the stream";
}

// 5 s with streaming off produces nothing. step(3) plus generateReport give 4. After streaming is
// switched on, only the next 100 ms counts, giving 10, not the 5 s already passed.
TEST(VirtualKitStream, ManualModeSendsOnlyWhatIsStepped) {
    test::FakeClock clock;
    auto o = onFakeClock(clock, 100);
    o.streaming = false;
    VirtualKit kit(o);
    auto reader = kit.open(kit.kitPath(), true);
    clock.advance(5s);
    EXPECT_TRUE(test::readAll(reader).empty());
    kit.step(3);
    kit.generateReport();
    EXPECT_EQ(test::readAll(reader).size(), 4u);
    kit.setStreaming(true);
    clock.advance(100ms);
    EXPECT_NEAR(static_cast<double>(test::readAll(reader).size()), 10, 1.0);
}

// 10 s at 1000 per second is 10000 reports, but a queue of 64 keeps only 64.
TEST(VirtualKitStream, BacklogIsBoundedByTheQueue) {
    test::FakeClock clock;
    auto o = onFakeClock(clock, 1000);
    o.queueCapacity = 64;
    VirtualKit kit(o);
    auto reader = kit.open(kit.kitPath(), true);
    clock.advance(10s);
    EXPECT_EQ(test::readAll(reader).size(), 64u);
}

// With the real clock at 1000 per second, each read with a 5000 timeout must receive a stream
// report.
TEST(VirtualKitStream, RealClockWakesABlockedReader) {
    VirtualKit::Options o;
    o.reportsPerSecond = 1000;
    VirtualKit kit(o);
    auto reader = kit.open(kit.kitPath(), true);
    for (int i = 0; i < 3; ++i) {
        auto r = test::readReport(reader, 5000);
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)[4], 0x5A);
    }
}

// Two hundred writes of register 0x30, with values 0 to 199, race a 2000-per-second stream. The
// reader task keeps only 0xAA echoes and stops at the first timeout. Every echo must arrive, valid
// and in write order.
TEST(VirtualKitStream, ConcurrentWritesAndStreamKeepEveryAnswerInOrder) {
    VirtualKit::Options o;
    o.reportsPerSecond = 2000;
    o.queueCapacity = 100000;
    VirtualKit kit(o);
    auto writer = kit.open(kit.kitPath(), false);
    auto reader = kit.open(kit.kitPath(), true);
    constexpr int writes = 200;
    auto echoes = std::async(std::launch::async, [&] {
        std::vector<int> values;
        while (values.size() < static_cast<std::size_t>(writes)) {
            auto r = test::readReport(reader, 5000);
            if (!r) break;
            EXPECT_TRUE(test::reportPassesCheck(*r));
            if ((*r)[4] == 0xAA) values.push_back((*r)[8]);
        }
        return values;
    });
    for (int i = 0; i < writes; ++i) {
        const auto f = test::writeFrame(1, 0x30, static_cast<std::uint8_t>(i));
        writer->write(f.data(), f.size());
    }
    const auto values = echoes.get();
    ASSERT_EQ(values.size(), static_cast<std::size_t>(writes));
    for (int i = 0; i < writes; ++i) EXPECT_EQ(values[static_cast<std::size_t>(i)], i);
}

// A kit in manual mode with a steady signal: no finger, no noise.
class QuietKit : public ::testing::Test {
  protected:
    // Turning off the finger and noise leaves each key reading exactly what setKeyValue gives it.
    void start(std::uint8_t chipCode) {
        VirtualKit::Options o;
        o.streaming = false;
        o.chipCode = chipCode;
        kit = std::make_unique<VirtualKit>(o);
        kit->setFingerEnabled(false);
        kit->setNoise(0);
        writer = kit->open(kit->kitPath(), false);
        reader = kit->open(kit->kitPath(), true);
    }

    // One step then one read. If no report comes, 65 zero bytes are returned so callers can still
    // index.
    Bytes stepOne() {
        kit->step();
        auto r = test::readReport(reader);
        EXPECT_TRUE(r);
        return r ? *r : Bytes(65);
    }

    // The echo is drained so that the next read sees only the stepped report.
    void write(std::uint8_t reg, std::uint8_t value) {
        const auto f = test::writeFrame(kit->chipCode(), reg, value);
        writer->write(f.data(), f.size());
        test::readAll(reader);
    }

    std::unique_ptr<VirtualKit> kit;
    hid::DevicePtr writer, reader;
};

// A key value and the touch state expected after one step.
struct HysteresisStep {
    int value;
    bool touched;
};

// Key 3's word is at byte 13 and its touch bit is 0x0008 in the mask word at 57. With threshold 4,
// 30 and 32 stay off, 33 touches, 25 and 24 hold, 23 releases, 32 stays off, 200 touches and 0
// releases.
TEST_F(QuietKit, TouchAboveEightAndReleaseBelowSixTimesTheThreshold) {
    start(1);
    // Threshold 4: touch above 32, hold down to 24.
    const std::vector<HysteresisStep> steps{{30, false}, {32, false}, {33, true},
                                            {25, true},  {24, true},  {23, false},
                                            {32, false}, {200, true}, {0, false}};
    for (const auto& s : steps) {
        kit->setKeyValue(3, s.value);
        const Bytes r = stepOne();
        EXPECT_EQ(test::word(r, 7 + 6), static_cast<unsigned>(s.value));
        EXPECT_EQ(test::word(r, 57) == 0x0008u, s.touched) << s.value;
        EXPECT_EQ(kit->touchMask() == 0x0008u, s.touched) << s.value;
    }
}

// On code 2, threshold 10 for key 12 means touch above 80 and release below 60. So 70 stays off,
// 81 sets 0x1000, 60 holds and 59 clears.
TEST_F(QuietKit, ThresholdWrittenToTheChipMovesTheTouchLevel) {
    start(2);
    write(0x0C, 10);
    kit->setKeyValue(12, 70);
    EXPECT_EQ(test::word(stepOne(), 57), 0u);
    kit->setKeyValue(12, 81);
    EXPECT_EQ(test::word(stepOne(), 57), 0x1000u);
    kit->setKeyValue(12, 60);
    EXPECT_EQ(test::word(stepOne(), 57), 0x1000u);
    kit->setKeyValue(12, 59);
    EXPECT_EQ(test::word(stepOne(), 57), 0u);
}

// Register 0x23 bit 0 switches key 0 off, so it reads 0 and never touches, while key 1 at 150 sets
// bit 1. Key 9 reads 0 on an 8-key chip even after 0x24 is cleared. Clearing 0x23 brings key 0
// back, giving 0x0003.
TEST_F(QuietKit, SwitchedOffAndMissingKeysNeitherReadNorTouch) {
    start(1);
    write(0x23, 0x01);  // key 0 off
    for (int k : {0, 1, 9}) kit->setKeyValue(k, 150);
    const Bytes r = stepOne();
    EXPECT_EQ(test::word(r, 7), 0u);
    EXPECT_EQ(test::word(r, 9), 150u);
    EXPECT_EQ(test::word(r, 7 + 18), 0u) << "key 9 is off on an 8-key chip";
    EXPECT_EQ(test::word(r, 57), 0x0002u);
    write(0x24, 0x00);
    EXPECT_EQ(test::word(stepOne(), 57), 0x0002u) << "switching key 9 on does not add a pad";
    write(0x23, 0x00);
    EXPECT_EQ(test::word(stepOne(), 57), 0x0003u);
}

// Threshold 0 switches touch off for the key, even at 199.
TEST_F(QuietKit, ThresholdZeroNeverTouches) {
    start(1);
    write(0x02, 0);
    kit->setKeyValue(2, 199);
    EXPECT_EQ(test::word(stepOne(), 57), 0u);
}

// nextTouchState alone: 33 > 8×4 touches, 32 does not; a held key stays down at 24 = 6×4 and drops
// at 23; threshold 0 is always off; 201 > 8×25 touches.
TEST(TouchState, HysteresisTable) {
    struct Case {
        bool was;
        int value, threshold;
        bool now;
    };
    for (const Case c :
         {Case{false, 33, 4, true}, Case{false, 32, 4, false}, Case{true, 24, 4, true},
          Case{true, 23, 4, false}, Case{false, 1000, 0, false}, Case{true, 1000, 0, false},
          Case{false, 201, 25, true}})
        EXPECT_EQ(ChipModel::nextTouchState(c.was, c.value, c.threshold), c.now)
            << c.was << " " << c.value << " " << c.threshold;
}

// On code 2, 0x18 and 0x19 make pins 0, 1 and 15 inputs, and 0x1B and 0x1A drive pins 2 and 8
// high. The level word at 59 takes input pins from outside, here pins 0 and 15 high, and output
// pins as driven: 0x8105. With outside levels 0 it reads 0x0104.
TEST_F(QuietKit, PinLevelsShowInputsFromOutsideAndOutputsAsDriven) {
    start(2);
    write(0x18, 0x03);  // pins 0, 1 in
    write(0x19, 0x80);  // pin 15 in
    write(0x1B, 0x20);  // pin 2 driven high (pin i in bit 7 - i)
    write(0x1A, 0x80);  // pin 8 driven high
    kit->setPinInputLevels(0x8001);
    const Bytes r = stepOne();
    EXPECT_EQ(test::word(r, 59), 0x8000u | 0x0100u | 0x0004u | 0x0001u);
    kit->setPinInputLevels(0x0000);
    EXPECT_EQ(test::word(stepOne(), 59), 0x0104u);
}

// On code 4, a step that changes the touch mask adds a 0x58 report after the 0x5A one, with the
// mask as the word at byte 7: key 11 gives 0x0800. An unchanged mask sends no 0x58 report, and the
// release sends mask 0.
TEST_F(QuietKit, R5ChipSendsATouchMaskReportWhenTheMaskChanges) {
    start(4);
    kit->setKeyValue(11, 100);
    kit->step();
    auto got = test::readAll(reader);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][4], 0x5A);
    EXPECT_EQ(got[1][4], 0x58);
    EXPECT_EQ(test::word(got[1], 7), 0x0800u);
    EXPECT_TRUE(test::reportPassesCheck(got[1]));
    kit->step();
    EXPECT_EQ(test::readAll(reader).size(), 1u) << "no change, no mask report";
    kit->setKeyValue(11, 0);
    kit->step();
    got = test::readAll(reader);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(test::word(got[1], 7), 0u);
}

// With the default finger on code 2, every key must be touched at some step and peak between 115
// and 190. While the mask is empty, no key may exceed 32.
TEST(VirtualKitFinger, VisitsEveryKeyWithABelievablePress) {
    VirtualKit::Options o;
    o.streaming = false;
    o.chipCode = 2;
    o.queueCapacity = 5000;
    VirtualKit kit(o);
    auto reader = kit.open(kit.kitPath(), true);
    kit.step(1700);  // 17 s at 100 reports per second: one visit per key and more
    std::array<unsigned, 16> peak{}, idleMax{};
    std::uint16_t everTouched = 0;
    const auto reports = test::readAll(reader);
    ASSERT_EQ(reports.size(), 1700u);
    for (const Bytes& r : reports) {
        const unsigned mask = test::word(r, 57);
        everTouched |= static_cast<std::uint16_t>(mask);
        for (std::size_t k = 0; k < 16; ++k) {
            const unsigned v = test::word(r, 7 + 2 * k);
            peak[k] = std::max(peak[k], v);
            if (mask == 0) idleMax[k] = std::max(idleMax[k], v);
        }
    }
    EXPECT_EQ(everTouched, 0xFFFF);
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_GE(peak[k], 115u) << k;
        EXPECT_LE(peak[k], 190u) << k;
        EXPECT_LE(idleMax[k], 32u) << "an untouched key stays below its touch level " << k;
    }
}

// The seed alone sets the stream: two runs with seed 7 match exactly, and seed 8 differs.
TEST(VirtualKitFinger, SameSeedSameStream) {
    auto run = [](std::uint32_t seed) {
        VirtualKit::Options o;
        o.streaming = false;
        o.seed = seed;
        VirtualKit kit(o);
        auto reader = kit.open(kit.kitPath(), true);
        kit.step(50);
        return test::readAll(reader);
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

// For codes 1 to 4 this produces stream, waveform, command, no-match and loose-connection reports.
// Every report must be 65 bytes, pass the check, and have a type in the expected set. Answers to
// 0xAB and 0x5C arrive as 0xAA and 0xA5.
TEST(VirtualKitFraming, EveryReportOfEveryKindPassesTheCheck) {
    for (std::uint8_t chip : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}, std::uint8_t{4}}) {
        VirtualKit::Options o;
        o.streaming = false;
        o.chipCode = chip;
        o.queueCapacity = 5000;
        VirtualKit kit(o);
        auto writer = kit.open(kit.kitPath(), false);
        auto reader = kit.open(kit.kitPath(), true);
        auto send = [&](const test::FrameBytes& f) { writer->write(f.data(), f.size()); };
        kit.step(300);
        for (std::uint8_t command : {0xA5, 0xAB, 0xB6, 0x5C})
            send(test::commandFrame(chip, command));
        send(test::commandFrame(static_cast<std::uint8_t>(chip ^ 7), 0xA5));  // no-match form
        send(test::writeFrame(chip, 0x5A, 0x1A));
        send(test::commandFrame(chip, 0x57));
        kit.step(300);
        kit.setLooseConnection(true);
        send(test::commandFrame(chip, 0xA5));
        std::set<int> types;
        for (const Bytes& r : test::readAll(reader)) {
            EXPECT_EQ(r.size(), 65u);
            EXPECT_TRUE(test::reportPassesCheck(r))
                << "chip " << int(chip) << " type " << int(r[4]);
            types.insert(r[4]);
        }
        std::set<int> expected{0x5A, 0x57, 0xA5, 0xAA, 0xB6};
        // Only codes 3 and 4 send 0x58 touch-mask reports when the finger changes the mask.
        if (chip == 3 || chip == 4) expected.insert(0x58);
        EXPECT_EQ(types, expected) << int(chip);
    }
}

}  // namespace
}  // namespace quor::virtualkit
