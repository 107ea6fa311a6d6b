/*
 * Turns the virtual kit's plug and unplug calls into device-change events queued to the thread
 * that owns context_.
 */
#include "app/virtual_device_changes.h"

#include <QMetaObject>

#include "virtualkit/virtual_kit.h"

namespace quor {

// Clears the listener so the kit stops calling into this object.
VirtualKitDeviceChanges::~VirtualKitDeviceChanges() { kit_.setPlugListener({}); }

std::uintptr_t VirtualKitDeviceChanges::start(std::function<void(int event)> deliver) {
    deliver_ = std::move(deliver);
    kit_.setPlugListener([this](bool plugged) {
        QMetaObject::invokeMethod(&context_, [this, plugged] {
            deliver_(plugged ? deviceArrival : deviceRemoveComplete);
            deliver_(deviceNodesChanged);
        }, Qt::QueuedConnection);
    });
    return reinterpret_cast<std::uintptr_t>(this);
}

}  // namespace quor
