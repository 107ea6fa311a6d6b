#pragma once
// Device-change notifications, delivered on the GUI thread in the order the link's rules expect:
// an added interface gives arrival then nodes-changed, a removed one removal then nodes-changed.
// On Linux a libudev monitor on the hidraw subsystem; on Windows the window message that
// announces HID interfaces coming and going, taken by a native event filter from the window the
// notifications are registered for.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/platform.h"

namespace quor {

class SystemDeviceMonitor : public DeviceChangeSource {
  public:
    SystemDeviceMonitor();
    ~SystemDeviceMonitor() override;
    std::uintptr_t start(std::function<void(int event)> deliver) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The Linux name, kept for the code that means libudev.
using UdevDeviceMonitor = SystemDeviceMonitor;

// Turns a udev action into the event codes delivered for it (empty for other actions).
std::vector<int> deviceEventsForAction(const std::string& action);

// Turns a Windows message into the event codes delivered for it: WM_DEVICECHANGE announcing the
// arrival or removal of a device interface gives the same pairs as udev's add and remove; any
// other message, and other device-change kinds, give none. `deviceType` is the dbch_devicetype
// of the header lParam points to (0 when it points to none).
std::vector<int> deviceEventsForMessage(unsigned message, std::uintptr_t wParam,
                                        std::uint32_t deviceType);

}  // namespace quor
