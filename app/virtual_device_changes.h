#pragma once
// Device-change events for the virtual kit: plugging it in gives arrival then nodes-changed,
// pulling it out removal then nodes-changed, delivered on the GUI thread like the udev ones.
#include <QObject>

#include "base/platform.h"

namespace quor {

namespace virtualkit {
class VirtualKit;
}

class VirtualKitDeviceChanges : public DeviceChangeSource {
public:
    explicit VirtualKitDeviceChanges(virtualkit::VirtualKit& kit) : kit_(kit) {}
    ~VirtualKitDeviceChanges() override;
    std::uintptr_t start(std::function<void(int event)> deliver) override;

private:
    virtualkit::VirtualKit& kit_;
    std::function<void(int)> deliver_;
    QObject context_;
};

}  // namespace quor
