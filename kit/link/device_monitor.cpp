/*
 * Watches hidraw add and remove events through a libudev monitor and passes each action's event
 * codes to the deliver callback. start stores the callback, opens the udev context and monitor,
 * and hooks the monitor's descriptor to a QSocketNotifier, so events are read on the thread
 * running Qt's event loop. It returns 0 when any step fails and the monitor's address otherwise.
 */
#include "kit/link/device_monitor.h"

#include <libudev.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace quor {

struct SystemDeviceMonitor::Impl {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void(int)> deliver;

    ~Impl() {
        // The notifier is dropped before the monitor whose descriptor it watches is released.
        notifier.reset();
        if (monitor) udev_monitor_unref(monitor);
        if (context) udev_unref(context);
    }

    void onReadable() {
        udev_device* device = udev_monitor_receive_device(monitor);
        if (device == nullptr) return;
        const char* action = udev_device_get_action(device);
        // The action string belongs to the device, so the events are worked out before the device
        // is released; a missing action gives no events.
        const std::vector<int> events = deviceEventsForAction(action ? action : "");
        udev_device_unref(device);
        for (int event : events) deliver(event);
    }
};

SystemDeviceMonitor::SystemDeviceMonitor() : impl_(std::make_unique<Impl>()) {}
SystemDeviceMonitor::~SystemDeviceMonitor() = default;

std::uintptr_t SystemDeviceMonitor::start(std::function<void(int event)> deliver) {
    impl_->deliver = std::move(deliver);
    impl_->context = udev_new();
    if (impl_->context == nullptr) return 0;
    // Without a udev daemon (containers, minimal systems) only the kernel's own events exist.
    const bool daemonRuns = ::access("/run/udev/control", F_OK) == 0;
    impl_->monitor = udev_monitor_new_from_netlink(impl_->context, daemonRuns ? "udev" : "kernel");
    if (impl_->monitor == nullptr) return 0;
    udev_monitor_filter_add_match_subsystem_devtype(impl_->monitor, "hidraw", nullptr);
    if (udev_monitor_enable_receiving(impl_->monitor) < 0) return 0;
    const int fd = udev_monitor_get_fd(impl_->monitor);
    impl_->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated,
                     [this] { impl_->onReadable(); });
    // Returns a nonzero value that tells the caller monitoring has started.
    return reinterpret_cast<std::uintptr_t>(impl_->monitor);
}

}  // namespace quor
