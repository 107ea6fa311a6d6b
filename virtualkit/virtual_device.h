#pragma once
// One open handle on one of the virtual kit's interfaces, as the HID layer sees it. The kit's
// handles read the stream and the answers from a queue of their own and hand written frames to
// the kit; the other interfaces only tell their ids.
#include <cstdint>
#include <deque>
#include <memory>

#include "base/hid_device.h"
#include "virtualkit/virtual_kit.h"

namespace quor::virtualkit {

class VirtualDevice : public hid::HidDevice {
  public:
    VirtualDevice(std::shared_ptr<VirtualKit::Core> core, int slot, bool forReading);
    ~VirtualDevice() override;

    bool attributes(hid::Attributes& out) override;
    bool inputReportLength(std::uint16_t& out) override;
    int read(std::uint8_t* buf, std::size_t capacity, int timeoutMs) override;
    std::uint8_t outputReportId() override;
    int write(const std::uint8_t* buf, std::size_t length) override;
    void close() override;

    // Called with the core's mutex held.
    bool usable() const { return !closed_ && !gone_; }
    bool receives() const { return isKit_ && forReading_ && usable(); }
    bool isKit() const { return isKit_; }
    void markGone();
    std::size_t waiting() const { return queue_.size(); }
    // Queues one report; a full queue drops its oldest.
    void push(const Report& report);

  private:
    hid::Attributes otherIds() const;

    std::shared_ptr<VirtualKit::Core> core_;
    const int slot_;
    const bool isKit_;
    const bool forReading_;
    bool closed_ = false;
    bool gone_ = false;
    std::deque<Report> queue_;
};

}  // namespace quor::virtualkit
