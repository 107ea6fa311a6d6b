#pragma once
// The virtual kit: a HID backend that presents a few ordinary HID interfaces and the bridge
// board with its touch chip, for tests, demos and benchmarks. It answers frames the way the
// board does, streams key values against a clock (or one report per step() in manual mode),
// records every frame written to it and can be unplugged and plugged again.
//
// Handles follow the HID layer's contract (kit/hid/hid_device.h) with two points made precise:
// - A handle opened for reading only reads and one opened for writing only writes; the other
//   direction fails (read: readError, write: -1), so a mix-up of the two handles shows.
// - Every handle opened for reading gets its own copy of each input report, in a queue of
//   Options::queueCapacity reports; when it is full the oldest report is dropped.
// Unplugging, close() and destroying the VirtualKit make blocked reads return readDeviceGone at
// once; handles may outlive the VirtualKit safely.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/hid_device.h"
#include "virtualkit/board_file.h"
#include "virtualkit/kit_reports.h"

namespace quor::virtualkit {

using Frame = std::array<std::uint8_t, frameLength>;
using Clock = std::chrono::steady_clock;

class VirtualKit : public hid::HidBackend {
  public:
    struct Options {
        // Interfaces listed while the kit is plugged in, the kit included; raised to fit kitIndex.
        int interfaceCount = 4;
        int kitIndex = 0;
        // enumerate() fails: the "no device list" case.
        bool listFails = false;
        // The simulated chip model (chip code 1..6).
        std::uint8_t chipCode = 1;
        // false: readbacks for any model of the chip's family are answered; true: the exact code.
        bool strictModelMatch = false;
        bool plugged = true;
        // true: stream reports against the clock; false: manual, one scan per step().
        bool streaming = true;
        double reportsPerSecond = 100.0;
        // The kit's declared input report length (8..1024), report id byte included.
        std::uint16_t inputReportLength = 65;
        // Report id of the kit's numbered reports; 0: unnumbered. A numbered kit takes only
        // frames that carry its id in byte 0 and sends its id in byte 0 of every report.
        std::uint8_t reportId = 0;
        // The kit's serial number.
        std::string serialNumber;
        std::size_t queueCapacity = 256;
        std::uint32_t seed = 1;
        // The touch panel: pads, faults and the finger (a board file or the default panel).
        BoardDescription board = defaultBoard();
        // Time source of the stream; empty means the steady clock. Tests can drive a fake one.
        std::function<Clock::time_point()> clock;
        // Ids of the other interfaces in list order; missing entries get made-up ids.
        std::vector<hid::Attributes> otherIds;
    };

    VirtualKit();
    explicit VirtualKit(Options options);
    ~VirtualKit() override;
    VirtualKit(const VirtualKit&) = delete;
    VirtualKit& operator=(const VirtualKit&) = delete;

    bool enumerate(std::vector<std::string>& devicePaths) override;
    hid::DevicePtr open(const std::string& devicePath, bool forReading) override;

    // Presence. The listener runs on the thread that calls plug()/unplug(), outside any lock.
    void plug();
    void unplug();
    bool plugged() const;
    void setPlugListener(std::function<void(bool plugged)> listener);
    void setListFails(bool fails);
    // Failures of one interface, by its index in the list while the kit is plugged in.
    void setOpenFails(int index, bool fails);
    void setAttributesFail(int index, bool fails);
    void setCapabilitiesFail(int index, bool fails);
    std::string kitPath() const;
    int openDeviceCount() const;

    // Every 65-byte output report written to the kit, in order, valid or not.
    std::vector<Frame> frames() const;
    std::size_t frameCount() const;
    void clearFrames();
    // Waits until at least count frames were recorded; false when the timeout ran out first.
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;

    // Stream.
    void setStreaming(bool on);
    bool streaming() const;
    void setReportsPerSecond(double rate);
    // Runs n scans now and queues their reports (any mode).
    void step(int n = 1);
    void generateReport() { step(1); }
    // Input reports queued for the open reading handles and not read yet, and reports read from
    // the kit's handles so far: with the reader's own count they tell when the road is empty.
    std::size_t reportsWaiting() const;
    std::uint64_t reportsTaken() const;
    // Queues raw bytes as one input report for every reading handle open now, as given.
    void injectReport(std::vector<std::uint8_t> bytes);

    // The chip.
    void setChipCode(std::uint8_t chipCode);  // a new part: power-on values
    std::uint8_t chipCode() const;
    std::uint8_t chipRegister(std::uint8_t address) const;
    void setChipRegister(std::uint8_t address, std::uint8_t value);
    void setLooseConnection(bool loose);
    bool waveformMode() const;
    std::uint16_t touchMask() const;
    void setPinInputLevels(std::uint16_t levels);

    // The touch panel.
    // false: nobody touches, whatever the board's finger would do.
    void setFingerEnabled(bool on);
    // Jitter of +-amplitude on every key, in place of the board's noise.
    void setNoise(int amplitude);
    // Pins a key's difference value; nullopt gives it back to the finger and the noise.
    void setKeyValue(int key, std::optional<int> value);

    // Shared with the kit's handles (virtual_kit_core.h).
    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace quor::virtualkit
