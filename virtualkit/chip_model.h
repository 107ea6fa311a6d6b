#pragma once
// The touch chip behind the board, as far as the board's reports show it: a register file with
// the power-on values the tool also starts from, the board's handling of every command frame,
// and the scan that produces the streamed reports. Single-threaded; VirtualKit serialises calls.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "virtualkit/key_signals.h"
#include "virtualkit/kit_reports.h"

namespace quor::virtualkit {

enum class ChipFamily { none, k, r5q };

// Chip codes 1, 2, 5, 6 are the K family, 3 and 4 the R5Q family; anything else is no chip.
ChipFamily chipFamily(std::uint8_t chipCode);
// Keys the model has: 8, 16 or 12; 0 for an unknown code.
int chipKeyCount(std::uint8_t chipCode);

// Register addresses that mean something to the model.
namespace reg {
inline constexpr std::uint8_t gpioDirLow = 0x18;
inline constexpr std::uint8_t gpioDirHigh = 0x19;
inline constexpr std::uint8_t gpioOutHigh = 0x1A;
inline constexpr std::uint8_t gpioOutLow = 0x1B;
inline constexpr std::uint8_t keyDisableLow = 0x23;   // K family
inline constexpr std::uint8_t keyDisableHigh = 0x24;  // K family
inline constexpr std::uint8_t waveformKey = 0x5A;     // R5Q family: 16 * key + 0x0A
}  // namespace reg

struct ChipSettings {
    std::uint8_t chipCode = 1;
    // false: a frame for any model of the same family is answered; true: only the exact code.
    bool strictModelMatch = false;
    std::size_t reportLength = standardReportLength;
    std::uint32_t seed = 1;
    // The panel: pads, their faults and the finger.
    BoardDescription board = defaultBoard();
};

class ChipModel {
  public:
    explicit ChipModel(const ChipSettings& settings);

    // Power-on: start values, key-value streaming, synthetic time 0, nothing touched.
    void powerOn();
    // Replaces the simulated model and powers it on.
    void setChipCode(std::uint8_t chipCode);

    std::uint8_t chipCode() const { return settings_.chipCode; }
    ChipFamily family() const { return chipFamily(settings_.chipCode); }
    int keyCount() const { return chipKeyCount(settings_.chipCode); }

    std::uint8_t reg(std::uint8_t address) const { return registers_[address]; }
    void setReg(std::uint8_t address, std::uint8_t value) { registers_[address] = value; }

    // A loose wire between board and chip: readbacks answer the loose-connection form, writes
    // and other commands get no answer, and the scan reads nothing.
    void setLooseConnection(bool loose) { loose_ = loose; }
    bool looseConnection() const { return loose_; }

    bool waveformMode() const { return waveformMode_; }
    std::uint16_t touchMask() const { return touchMask_; }
    // Bit j: the level an input pin j sees from outside (all pulled high at power-on).
    void setPinInputLevels(std::uint16_t levels) { pinInputs_ = levels; }
    // Synthetic time per scan; the finger's pace does not depend on the report rate.
    void setScanPeriod(double seconds) { scanPeriod_ = seconds > 0 ? seconds : 0.01; }

    KeySignals& signals() { return signals_; }

    // Acts on one output frame and appends its answers. Frames that fail the check are ignored.
    void handleFrame(const std::uint8_t* frame, std::size_t length, std::vector<Report>& out);
    // One scan: key values (or waveform samples), and for R5Q chips a touch mask when it changed.
    void scan(std::vector<Report>& out);
    // Scans nobody will receive: time moves on, no reports are built.
    void skipScans(std::uint64_t count);

    // Keys the chip scans: below the key count and, on K chips, not switched off.
    std::uint16_t enabledKeys() const;
    // Touch above 8 x threshold, release below 6 x threshold; threshold 0 never touches.
    static bool nextTouchState(bool touched, int value, int threshold);

  private:
    bool frameMatchesModel(std::uint8_t frameChipCode) const;
    std::uint8_t sensitivity() const;
    std::uint16_t pinLevels() const;
    std::uint16_t waveformSample(int key, const KeyValues& diffs) const;

    Report echo(std::uint8_t address) const;
    Report readback(std::uint8_t frameChipCode) const;
    Report readbackError(std::uint8_t marker) const;
    Report padCapacitance();
    Report keyValuesReport(const KeyValues& diffs) const;
    Report waveformReport(const KeyValues& diffs) const;
    Report touchMaskReport() const;

    ChipSettings settings_;
    std::array<std::uint8_t, 256> registers_{};
    KeySignals signals_;
    bool loose_ = false;
    bool waveformMode_ = false;
    std::uint16_t touchMask_ = 0;
    std::uint16_t reportedMask_ = 0;
    std::uint16_t pinInputs_ = 0xFFFF;
    double time_ = 0.0;
    double scanPeriod_ = 0.01;
};

}  // namespace quor::virtualkit
