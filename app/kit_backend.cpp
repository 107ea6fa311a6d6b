/*
 * Turns the parsed command line into the kit a run uses. One choice is a virtual kit, set up from
 * the options and a panel description, whose device changes come from that same kit. The other is
 * the hidapi layer with the system's udev device monitor.
 */
#include "app/kit_backend.h"

#include "app/virtual_device_changes.h"
#include "kit/hid/hidapi_backend.h"
#include "kit/link/device_monitor.h"

namespace quor {

virtualkit::VirtualKit::Options virtualKitOptions(const RunOptions& options,
                                                  const virtualkit::BoardDescription& board) {
    virtualkit::VirtualKit::Options kitOptions;
    kitOptions.chipCode = options.chipCode;
    kitOptions.reportsPerSecond = options.reportsPerSecond;
    kitOptions.board = board;
    return kitOptions;
}

KitBackend makeKitBackend(const RunOptions& options, const virtualkit::BoardDescription& board) {
    KitBackend backend;
    if (options.virtualKit) {
        auto kit = std::make_unique<virtualkit::VirtualKit>(virtualKitOptions(options, board));
        backend.virtualKit = kit.get();
        // The device-change source is built on *kit before the pointer moves into hid; moving the
        // unique_ptr moves ownership, not the object, so virtualKit stays valid.
        backend.deviceChanges = std::make_unique<VirtualKitDeviceChanges>(*kit);
        backend.hid = std::move(kit);
    } else {
        backend.hid = std::make_unique<hid::HidapiBackend>();
        backend.deviceChanges = std::make_unique<UdevDeviceMonitor>();
    }
    return backend;
}

}  // namespace quor
