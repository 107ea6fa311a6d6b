#pragma once
// The kit a run talks to, as the command line chose it: the real HID layer with the system's
// device changes, or the virtual kit with its own plug events. The windowed run and the headless
// commands that need a kit make it here, so both read --virtual-kit and --rate the same way.
#include <memory>

#include "app/command_line.h"
#include "base/platform.h"
#include "virtualkit/board_file.h"
#include "virtualkit/virtual_kit.h"

namespace quor {

struct KitBackend {
    std::unique_ptr<hid::HidBackend> hid;
    std::unique_ptr<DeviceChangeSource> deviceChanges;
    // The same object as hid when the run is on the virtual kit, else nullptr.
    virtualkit::VirtualKit* virtualKit = nullptr;
};

// The virtual kit the options ask for: its chip model, report rate and panel (see
// loadVirtualBoard for reading options.boardPath).
virtualkit::VirtualKit::Options virtualKitOptions(
    const RunOptions& options,
    const virtualkit::BoardDescription& board = virtualkit::defaultBoard());

// The virtual kit with that panel when options.virtualKit, else the real one.
KitBackend makeKitBackend(const RunOptions& options,
                          const virtualkit::BoardDescription& board = virtualkit::defaultBoard());

}  // namespace quor
