#pragma once
// What the virtual kit and its handles share, behind one mutex: the options, the chip, presence
// and the failures asked for, the open handles, the recorded frames and the stream's schedule.
// Handles keep it alive, so they may outlive the VirtualKit. Its functions, the constructor aside,
// run with the mutex held.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "virtualkit/chip_model.h"
#include "virtualkit/scan_schedule.h"
#include "virtualkit/virtual_kit.h"

namespace quor::virtualkit {

class VirtualDevice;

struct VirtualKit::Core {
    explicit Core(Options o);

    // Stream (virtual_kit_stream.cpp).
    void setRate(double rate);
    bool anyReceiver() const;
    // stampId: byte 0 becomes the kit's report id (reports the chip made, not injected ones).
    void deliver(const std::vector<Report>& reports, bool stampId = true);
    // Runs the scans that fell due since the last call and queues their reports.
    void catchUp();
    // When the next stream report falls due, on the steady clock that waits use.
    std::optional<Clock::time_point> nextDueForWaits() const;

    // Commands (virtual_kit_commands.cpp): records one frame written to the kit and queues the
    // chip's answers. frame holds frameLength bytes.
    void hearFrame(const std::uint8_t* frame);

    // Presence (virtual_kit.cpp): the handles of the kit alone, or all, read as gone.
    void markGone(bool kitOnly);

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Options options;
    ChipModel chip;
    ScanSchedule schedule;
    bool plugged = true;
    bool listFails = false;
    bool streaming = true;
    bool destroyed = false;
    std::set<int> openFails, attributeFails, capabilityFails;
    std::vector<VirtualDevice*> devices;
    std::vector<Frame> frames;
    std::function<void(bool)> plugListener;
    std::uint64_t reportsTaken = 0;
};

}  // namespace quor::virtualkit
