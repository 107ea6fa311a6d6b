#pragma once
// Device-change notifications on Linux: a libudev monitor on the hidraw subsystem, delivered on
// the GUI thread in the order the link's rules expect: an added interface gives arrival then
// nodes-changed, a removed one removal then nodes-changed.
#include <memory>
#include <string>
#include <vector>

#include "base/platform.h"

namespace quor {

class UdevDeviceMonitor : public DeviceChangeSource {
public:
    UdevDeviceMonitor();
    ~UdevDeviceMonitor() override;
    std::uintptr_t start(std::function<void(int event)> deliver) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Turns a udev action into the event codes delivered for it (empty for other actions).
std::vector<int> deviceEventsForAction(const std::string& action);

}  // namespace quor
