#pragma once
// The one process-wide record of settings, register images, live per-key tables, interaction
// flags and link state. Plain fields, no setters: whoever changes a field that mirrors a chip
// register also sends the write. Only the GUI thread touches it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "base/hid_device.h"

namespace quor {

using KitHandle = hid::DevicePtr;
inline const KitHandle noHandle{};

class ReaderEvent;
class THidthread;

// registerImage slots. Slots 0..15 are the key thresholds (registers 0x00..0x0F). Slots 16 and
// 17 are the images of registers 0x20 and 0x21 on both chip families. On K chips register 0x20
// is the global sensitivity and 0x21 the work mode (MCON); on R5 chips (codes 3, 4) it is the
// other way round, so there slot 16 holds MCON and slot 17 the sensitivity. The readback, the
// import and the generator all follow this; window behaviours use mconSlot()/sensitivitySlot().
// The other configuration slots follow the register window's rows (K: 0x22..0x2D in order;
// R5: row 2 = 0x22 in slot 18, rows 3..7 = 0x23..0x27 in slots 21..25).
namespace slot {
inline constexpr int reg20 = 16;
inline constexpr int reg21 = 17;
inline constexpr int bur = 18;
inline constexpr int keyDisableLow = 19;
inline constexpr int keyDisableHigh = 20;
} // namespace slot

inline constexpr bool isR5Chip(std::uint8_t chipCode) { return chipCode == 3 || chipCode == 4; }
inline constexpr bool isKChip(std::uint8_t chipCode) {
    return chipCode == 1 || chipCode == 2 || chipCode == 5 || chipCode == 6;
}
inline constexpr int mconSlot(std::uint8_t chipCode) {
    return isR5Chip(chipCode) ? slot::reg20 : slot::reg21;
}
inline constexpr int sensitivitySlot(std::uint8_t chipCode) {
    return isR5Chip(chipCode) ? slot::reg21 : slot::reg20;
}

// The report the reader handed over last, as long as the kit declares its input reports (byte 0 =
// report id). Never shorter than 65 bytes, so the decoder's fixed fields (bytes 0..60) always
// exist; a kit declaring longer reports gets a longer buffer, so its checksum byte and its log
// lines are whole. Reads as the 65-byte form where a window keeps a copy of the decoder's fields.
class ReportBuffer {
public:
    static constexpr std::size_t minimumSize = 65;
    ReportBuffer() : bytes_(minimumSize, 0) {}
    ReportBuffer& operator=(const std::array<std::uint8_t, minimumSize>& head) {
        std::copy(head.begin(), head.end(), bytes_.begin());
        return *this;
    }
    // Grows or shrinks to the declared length (never below 65); new bytes are zero.
    void resize(std::size_t declaredLength) { bytes_.resize(std::max(declaredLength, minimumSize), 0); }
    std::size_t size() const { return bytes_.size(); }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    std::uint8_t& at(std::size_t i) { return bytes_.at(i); }
    std::uint8_t at(std::size_t i) const { return bytes_.at(i); }
    auto begin() { return bytes_.begin(); }
    auto end() { return bytes_.end(); }
    auto begin() const { return bytes_.begin(); }
    auto end() const { return bytes_.end(); }
    bool operator==(const ReportBuffer&) const = default;
    void fill(std::uint8_t value) { std::fill(bytes_.begin(), bytes_.end(), value); }
    // The first 65 bytes: the part every decoder field lies in.
    operator std::array<std::uint8_t, minimumSize>() const {
        std::array<std::uint8_t, minimumSize> head{};
        std::copy_n(bytes_.begin(), minimumSize, head.begin());
        return head;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Fields start at zero; the main window's start-up gives them their working values (chip code 1,
// eight keys, address 0xAC, supply 5, sensitivity 2, MCON 0x11, key 8..15 disabled, ...).
struct SessionState {
    // Link state
    KitHandle readHandle = noHandle;
    KitHandle writeHandle = noHandle;
    std::uint16_t inputReportLength = 0;
    ReaderEvent* readerEvent = nullptr;
    THidthread* readerThread = nullptr;
    std::uintptr_t deviceNotifyHandle = 0;
    std::uint8_t deviceArrived = 0;
    std::uint8_t deviceNodesChanged = 0;
    std::uint8_t deviceRemoved = 0;
    std::array<std::uint8_t, 65> commandBuffer{};
    ReportBuffer reportBuffer;

    // Chip selection and chip settings
    std::uint8_t chipCode = 0;
    std::uint8_t keyCount = 0;
    std::uint8_t r5qSelected = 0;
    std::uint8_t busAddress = 0;
    std::uint8_t supplyCode = 0;
    std::uint8_t sensitivity = 0;
    std::uint8_t mconReg = 0;
    std::uint8_t keyDisableLow = 0;
    std::uint8_t keyDisableHigh = 0;
    std::uint8_t gpioDirLow = 0;
    std::uint8_t gpioDirHigh = 0;
    std::uint8_t gpioOutLow = 0;
    std::uint8_t gpioOutHigh = 0;
    std::array<std::uint8_t, 16> gpioIsInput{};
    std::array<std::uint8_t, 16> gpioLevelFlag{};
    std::uint8_t gpioPinCount = 0;
    std::uint8_t chipSwitching = 0;
    // Slots 0..15 are keyThreshold (see keyThreshold()).
    std::array<std::uint8_t, 30> registerImage{};

    // Live tables and interaction flags
    std::array<std::uint32_t, 16> keyMaxValue{};
    std::array<std::uint32_t, 16> keyValue{};
    std::array<std::uint32_t, 16> keyValueAverage{};
    std::uint8_t autoThresholdOn = 0;
    std::array<std::uint8_t, 16> thresholdEditPending{};
    std::array<std::uint8_t, 16> chartDragKey{};
    std::uint8_t regWindowShown = 0;
    std::uint8_t liveViewOn = 0;
    std::uint8_t showingImportedData = 0;
    std::array<std::uint16_t, 16> importLastValue{};
    std::array<std::uint8_t, 19> registerEditPending{};

    // keyThreshold[k] is registerImage[k]; one storage, two names.
    std::uint8_t& keyThreshold(int k) { return registerImage[static_cast<std::size_t>(k)]; }
    std::uint8_t keyThreshold(int k) const { return registerImage[static_cast<std::size_t>(k)]; }
};

} // namespace quor
