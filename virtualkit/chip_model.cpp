/*
 * Simulates a touch chip at register level. handleFrame takes incoming frames and either writes
 * the register array or queues reply reports. scan computes one round of key values from the board
 * signals, updates the touch mask with hysteresis against the threshold registers, queues a value
 * or waveform report and advances the clock by one scan period. Both share registers_, the touch
 * mask and time_. powerOn resets them all, so setting a chip code discards every written register.
 */
#include "virtualkit/chip_model.h"

#include <algorithm>
#include <cmath>

namespace quor::virtualkit {
namespace {

// Written into every key's threshold register at power-on. startSensitivity goes into the family's
// sensitivity register, where it gives scan a gain of exactly 1.
constexpr std::uint8_t startThreshold = 4;
constexpr std::uint8_t startSensitivity = 2;
// Sent in byte 8 of a readback reply instead of the register contents: one for a frame of the
// wrong model, the other while loose_ is set.
constexpr std::uint8_t noMatchMarker = 0x3A;
constexpr std::uint8_t looseMarker = 0x3B;

// Registers 0x25..0x2D of a K chip and the R5Q registers behind the same register-window rows.
constexpr std::array<std::uint8_t, 9> kConfigStart{0x00, 0x08, 0x02, 0x02, 0x10,
                                                   0x10, 0x04, 0x00, 0x00};
// Entry i receives kConfigStart[i] on an R5Q part, so both families start with the same nine
// values at different addresses.
constexpr std::array<std::uint8_t, 9> r5ConfigRegisters{0x23, 0x24, 0x25, 0x26, 0x27,
                                                        0x2A, 0x2B, 0x2C, 0x2D};

// A line the chip model has no key for still sees a little.
constexpr double unconnectedPadPicofarads = 0.3;

// k must be below 16, since 1u << 16 would be cut to 0 in the 16-bit result.
std::uint16_t bit(int k) {
    return static_cast<std::uint16_t>(1u << k);
}

}  // namespace

// Codes 1, 2, 5 and 6 are K parts, 3 and 4 R5Q. Any other code has no family, so no frame carrying
// it matches the model.
ChipFamily chipFamily(std::uint8_t chipCode) {
    switch (chipCode) {
        case 1:
        case 2:
        case 5:
        case 6:
            return ChipFamily::k;
        case 3:
        case 4:
            return ChipFamily::r5q;
        default:
            return ChipFamily::none;
    }
}

// Returns 0 for an unknown code, which leaves no key enabled.
int chipKeyCount(std::uint8_t chipCode) {
    switch (chipCode) {
        case 1:
        case 3:
        case 5:
            return 8;
        case 2:
        case 6:
            return 16;
        case 4:
            return 12;
        default:
            return 0;
    }
}

ChipModel::ChipModel(const ChipSettings& settings)
    : settings_(settings), signals_(settings.seed, settings.board) {
    powerOn();
}

void ChipModel::setChipCode(std::uint8_t chipCode) {
    settings_.chipCode = chipCode;
    powerOn();
}

void ChipModel::powerOn() {
    registers_.fill(0);
    // Registers 0x00 to 0x0F are the per-key thresholds that scan compares against.
    for (std::uint8_t k = 0; k < keySlots; ++k) registers_[k] = startThreshold;
    registers_[0x22] = 0x20;
    if (family() == ChipFamily::r5q) {
        registers_[0x20] = 0x01;  // work mode
        registers_[0x21] = startSensitivity;
        for (std::size_t i = 0; i < r5ConfigRegisters.size(); ++i)
            registers_[r5ConfigRegisters[i]] = kConfigStart[i];
    } else {
        const bool eightKeys = keyCount() <= 8;
        registers_[0x20] = startSensitivity;
        registers_[0x21] = eightKeys ? 0x11 : 0x01;  // bit 4 marks the 8-key parts
        registers_[reg::keyDisableLow] = 0x00;
        // On an 8-key part keys 8 to 15 start disabled, so enabledKeys gives only 0x00FF.
        registers_[reg::keyDisableHigh] = eightKeys ? 0xFF : 0x00;
        for (std::size_t i = 0; i < kConfigStart.size(); ++i)
            registers_[0x25 + i] = kConfigStart[i];
    }
    waveformMode_ = false;
    touchMask_ = 0;
    reportedMask_ = 0;
    time_ = 0.0;
}

bool ChipModel::frameMatchesModel(std::uint8_t frameChipCode) const {
    if (chipFamily(frameChipCode) == ChipFamily::none) return false;
    // With chip code 2, a frame carrying code 1 matches unless strictModelMatch is set, since both
    // are K parts.
    if (settings_.strictModelMatch) return frameChipCode == settings_.chipCode;
    return chipFamily(frameChipCode) == family();
}

std::uint8_t ChipModel::sensitivity() const {
    return registers_[family() == ChipFamily::r5q ? 0x21 : 0x20];
}

std::uint16_t ChipModel::enabledKeys() const {
    const int count = keyCount();
    // For 8 keys the mask is bit(8) - 1 = 0x00FF; 16 keys take 0xFFFF directly because bit(16)
    // would be 0. K parts then clear every key whose disable bit is set, the high register
    // covering keys 8 to 15.
    std::uint16_t mask = count >= keySlots ? 0xFFFF : static_cast<std::uint16_t>(bit(count) - 1);
    if (family() == ChipFamily::k) {
        const auto off = static_cast<std::uint16_t>(registers_[reg::keyDisableHigh] << 8 |
                                                    registers_[reg::keyDisableLow]);
        mask = static_cast<std::uint16_t>(mask & ~off);
    }
    return mask;
}

bool ChipModel::nextTouchState(bool touched, int value, int threshold) {
    if (threshold <= 0) return false;
    // With threshold 4 a key becomes touched above 32 and stays touched while at least 24, so a
    // value near one bound does not flicker. A threshold of 0 never touches.
    return touched ? value >= 6 * threshold : value > 8 * threshold;
}

std::uint16_t ChipModel::pinLevels() const {
    if (family() != ChipFamily::k) return 0;
    std::uint16_t levels = 0;
    for (int pin = 0; pin < keySlots; ++pin) {
        const bool low = pin < 8;
        const int b = low ? pin : pin - 8;
        const std::uint8_t dir = registers_[low ? reg::gpioDirLow : reg::gpioDirHigh];
        bool high;
        // A set direction bit makes the pin an input read from pinInputs_; pin 10 as an output
        // reads bit 5 of the high output register.
        if ((dir >> b) & 1) {
            high = (pinInputs_ >> pin) & 1;
        } else {
            // Output registers hold pin i in bit 7 - i.
            const std::uint8_t out = registers_[low ? reg::gpioOutLow : reg::gpioOutHigh];
            high = (out >> (7 - b)) & 1;
        }
        if (high) levels |= bit(pin);
    }
    return levels;
}

std::uint16_t ChipModel::waveformSample(int key, const KeyValues& diffs) const {
    if (((enabledKeys() >> key) & 1) == 0) return 0;
    // Key 2 at time 0 gives 1260 + 22 + 3 sin 2, about 1284.7, rounded to 1285 before its
    // difference is added.
    const double baseline = 1260 + 11 * key + 3.0 * std::sin(0.2 * time_ + key);
    return static_cast<std::uint16_t>(std::lround(baseline) + diffs[static_cast<std::size_t>(key)]);
}

Report ChipModel::echo(std::uint8_t address) const {
    ReportBuilder r(code::writeRegister, settings_.reportLength, settings_.chipCode);
    r.set(7, address);
    r.set(8, registers_[address]);
    return r.finish();
}

Report ChipModel::readbackError(std::uint8_t marker) const {
    ReportBuilder r(code::readback, settings_.reportLength, settings_.chipCode);
    r.set(8, marker);
    r.set(10, 0);
    return r.finish();
}

Report ChipModel::readback(std::uint8_t frameChipCode) const {
    if (loose_) return readbackError(looseMarker);
    if (!frameMatchesModel(frameChipCode)) return readbackError(noMatchMarker);
    ReportBuilder r(code::readback, settings_.reportLength, settings_.chipCode);
    // The layout follows the frame's family, not the model's. The K layout copies 0x20 to 0x2D
    // into bytes 23 to 36.
    if (chipFamily(frameChipCode) == ChipFamily::k) {
        for (std::uint8_t k = 0; k < 16; ++k) r.set(7 + k, registers_[k]);
        for (std::uint8_t a = 0x20; a <= 0x2D; ++a) r.set(23 + (a - 0x20), registers_[a]);
        r.set(37, registers_[reg::gpioDirLow]);
        r.set(38, registers_[reg::gpioDirHigh]);
        r.set(41, registers_[reg::gpioOutLow]);
        r.set(42, registers_[reg::gpioOutHigh]);
        for (std::uint8_t a = 0x30; a <= 0x37; ++a) r.set(43 + (a - 0x30), registers_[a]);
        r.set(51, registers_[0x3A]);
    } else {
        for (std::uint8_t k = 0; k < 12; ++k) r.set(7 + k, registers_[k]);
        r.set(19, registers_[0x20]);  // work mode
        r.set(20, registers_[0x21]);  // sensitivity
        r.set(21, registers_[0x22]);
        for (std::size_t i = 0; i < 6; ++i) r.set(22 + i, registers_[r5ConfigRegisters[i]]);
    }
    return r.finish();
}

Report ChipModel::padCapacitance() {
    ReportBuilder r(code::padCapacitance, settings_.reportLength, settings_.chipCode);
    const double s = std::max<int>(sensitivity(), 1);
    const int count = keyCount();
    for (int k = 0; k < keySlots; ++k) {
        // Lines beyond the part's key count read as unconnected, whatever the board gives them.
        double pf = k < count ? settings_.board.keys[static_cast<std::size_t>(k)].padPf
                              : unconnectedPadPicofarads;
        // Key 0 at time 0 keeps its figure exactly: 12.4 pF at sensitivity 2 gives raw = 1 /
        // log2(1.00062), about 1118. Sensitivity 0 counts as 1, keeping the division finite.
        pf *= 1.0 + 0.004 * std::sin(3.1 * time_ + k);
        // The tool shows (2^(1/raw) - 1) * 10000 * sensitivity; measure so that it reads pf.
        const double raw = 1.0 / std::log2(1.0 + pf / (10000.0 * s));
        // Clamped before rounding: a pad of almost nothing measures beyond any integer.
        r.setWord(7 + 2 * static_cast<std::size_t>(k),
                  static_cast<std::uint16_t>(std::lround(std::clamp(raw, 1.0, 65535.0))));
    }
    return r.finish();
}

Report ChipModel::keyValuesReport(const KeyValues& diffs) const {
    ReportBuilder r(code::keyValues, settings_.reportLength, settings_.chipCode);
    // Sixteen words from byte 7, then the touch mask at 57 and the pin levels at 59.
    for (std::size_t k = 0; k < keySlots; ++k) r.setWord(7 + 2 * k, diffs[k]);
    r.setWord(57, touchMask_);
    r.setWord(59, pinLevels());
    return r.finish();
}

Report ChipModel::waveformReport(const KeyValues& diffs) const {
    ReportBuilder r(code::waveform, settings_.reportLength, settings_.chipCode);
    if (family() == ChipFamily::r5q) {
        const std::uint8_t select = registers_[reg::waveformKey];
        const int key = select >> 4;
        // The select register's high nibble names the key and its low nibble must be 0x0A, so 0x3A
        // samples key 3. Any other selection, or a key beyond the part, sends 0xFF 0xFF.
        if ((select & 0x0F) == 0x0A && key < keyCount()) {
            r.setWord(7, waveformSample(key, diffs));
        } else {
            r.set(7, 0xFF);
            r.set(8, 0xFF);
        }
    } else {
        for (int k = 0; k < keySlots; ++k)
            r.setWord(7 + 2 * static_cast<std::size_t>(k), waveformSample(k, diffs));
    }
    return r.finish();
}

Report ChipModel::touchMaskReport() const {
    ReportBuilder r(code::touchMask, settings_.reportLength, settings_.chipCode);
    r.setWord(7, touchMask_);
    return r.finish();
}

void ChipModel::handleFrame(const std::uint8_t* frame, std::size_t length,
                            std::vector<Report>& out) {
    // A frame that frameAccepted refuses gets no reply and changes nothing.
    if (!frameAccepted(frame, length)) return;
    const std::uint8_t command = frame[4];
    // Readback and the two mode switches are served even while loose_ is set; the commands below
    // are then ignored.
    switch (command) {
        case code::readback:
            out.push_back(readback(frame[3]));
            return;
        case code::fiveKeyReadback:
            // The 5-key part shares chip code 6 and is set up by this command instead of 0xA5.
            out.push_back(readback(6));
            return;
        case code::waveform:
            waveformMode_ = true;
            return;
        case code::keyValues:
            waveformMode_ = false;
            return;
        default:
            break;
    }
    if (loose_) return;
    switch (command) {
        case code::writeRegister:
            registers_[frame[7]] = frame[8];
            out.push_back(echo(frame[7]));
            break;
        case code::readRegisters:
            for (std::uint8_t a = 0x20; a <= 0x2D; ++a) out.push_back(echo(a));
            for (std::uint8_t a = 0x30; a <= 0x37; ++a) out.push_back(echo(a));
            out.push_back(echo(0x3A));
            break;
        case code::thresholdBlock:
            // Frame bytes 7 to 22 become the 16 threshold registers; registerImage also copies
            // bytes 23 to 36 into 0x20 to 0x2D.
            for (std::size_t k = 0; k < 16; ++k) registers_[k] = frame[7 + k];
            break;
        case code::registerImage:
            for (std::size_t k = 0; k < 16; ++k) registers_[k] = frame[7 + k];
            for (std::size_t r = 0; r < 14; ++r) registers_[0x20 + r] = frame[23 + r];
            break;
        case code::padCapacitance:
            out.push_back(padCapacitance());
            break;
        default:
            break;  // offline-configuration commands and unknown codes: nothing to report
    }
}

void ChipModel::scan(std::vector<Report>& out) {
    const std::uint16_t enabled = enabledKeys();
    KeyValues diffs{};
    if (!loose_) {
        // Sensitivity 2 gives gain (2 + 3) / 5 = 1, and anything above 15 counts as 15, gain 3.6.
        // While loose_ is set every difference stays 0.
        const double gain = (std::min<int>(sensitivity(), 15) + 3) / 5.0;
        diffs = signals_.differences(time_, enabled, gain);
    }
    std::uint16_t mask = 0;
    for (int k = 0; k < keySlots; ++k) {
        // touchMask_ still holds the previous scan's mask here, which the hysteresis needs.
        const bool was = (touchMask_ >> k) & 1;
        const auto i = static_cast<std::size_t>(k);
        if (((enabled >> k) & 1) && nextTouchState(was, diffs[i], registers_[i])) mask |= bit(k);
    }
    // Stuck keys count as touched only while enabled, whatever their value.
    if (!loose_) mask |= static_cast<std::uint16_t>(signals_.stuckKeys() & enabled);
    touchMask_ = mask;
    out.push_back(waveformMode_ ? waveformReport(diffs) : keyValuesReport(diffs));
    // R5Q parts send the mask only when it differs from the last one sent.
    if (family() == ChipFamily::r5q && touchMask_ != reportedMask_) {
        out.push_back(touchMaskReport());
        reportedMask_ = touchMask_;
    }
    // Time advances after the reports, so they carry the time at the start of the scan.
    time_ += scanPeriod_;
}

void ChipModel::skipScans(std::uint64_t count) {
    // Moves the clock as count scans would, with no touch update and no report.
    time_ += static_cast<double>(count) * scanPeriod_;
}

}  // namespace quor::virtualkit
