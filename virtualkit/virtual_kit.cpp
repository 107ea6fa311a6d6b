// The kit as the HID layer's backend: the interface list, opening handles, presence and the
// failures a test asks for.
#include "virtualkit/virtual_kit.h"

#include <algorithm>
#include <charconv>

#include "virtualkit/virtual_device.h"
#include "virtualkit/virtual_kit_core.h"

namespace quor::virtualkit {
namespace {

// Every interface path is this prefix followed by a slot number, so slot 3 is virtualkit:3.
const std::string pathPrefix = "virtualkit:";

std::string pathOf(int slot) {
    return pathPrefix + std::to_string(slot);
}

std::optional<int> slotOf(const std::string& path) {
    if (path.compare(0, pathPrefix.size(), pathPrefix) != 0) return std::nullopt;
    const char* first = path.data() + pathPrefix.size();
    const char* last = path.data() + path.size();
    int slot = -1;
    auto [end, error] = std::from_chars(first, last, slot);
    // Rejects a missing number, trailing characters and a negative slot: virtualkit:3 gives 3,
    // while virtualkit:3x and virtualkit:-1 give nothing.
    if (error != std::errc() || end != last || first == last || slot < 0) return std::nullopt;
    return slot;
}

void setMember(std::set<int>& set, int index, bool on) {
    if (on) {
        set.insert(index);
    } else {
        set.erase(index);
    }
}

}  // namespace

// options is initialised before chip, so the chip's report length is clamped here on its own; the
// body then clamps options to the same 8..1024 range for the length the interface reports.
VirtualKit::Core::Core(Options o)
    : options(std::move(o)),
      chip(ChipSettings{options.chipCode, options.strictModelMatch,
                        std::clamp<std::size_t>(options.inputReportLength, 8, 1024), options.seed,
                        options.board}),
      schedule(options.clock) {
    options.inputReportLength =
        static_cast<std::uint16_t>(std::clamp<int>(options.inputReportLength, 8, 1024));
    // A capacity of at least 1 keeps push from emptying a queue entirely.
    options.queueCapacity = std::max<std::size_t>(options.queueCapacity, 1);
    options.kitIndex = std::max(options.kitIndex, 0);
    // The interface count grows where needed so the kit's slot always lies inside the list.
    options.interfaceCount = std::max(options.interfaceCount, options.kitIndex + 1);
    plugged = options.plugged;
    listFails = options.listFails;
    streaming = options.streaming;
    setRate(options.reportsPerSecond);
}

void VirtualKit::Core::markGone(bool kitOnly) {
    // Unplugging marks only kit handles, while destruction marks them all; the notify wakes every
    // blocked read so it returns readDeviceGone.
    for (VirtualDevice* device : devices)
        if (!kitOnly || device->isKit()) device->markGone();
    changed.notify_all();
}

VirtualKit::VirtualKit() : VirtualKit(Options{}) {}

VirtualKit::VirtualKit(Options options) : core_(std::make_shared<Core>(std::move(options))) {}

VirtualKit::~VirtualKit() {
    std::lock_guard lock(core_->mutex);
    // Handles can outlive the kit through their shared core; destroyed makes later open calls
    // fail, and the listener is cleared so it is never called again.
    core_->destroyed = true;
    core_->plugListener = nullptr;
    core_->markGone(false);
}

bool VirtualKit::enumerate(std::vector<std::string>& devicePaths) {
    std::lock_guard lock(core_->mutex);
    devicePaths.clear();
    if (core_->listFails) return false;
    for (int slot = 0; slot < core_->options.interfaceCount; ++slot) {
        // While unplugged, the kit's slot is left out but the other interfaces are still listed.
        if (slot == core_->options.kitIndex && !core_->plugged) continue;
        devicePaths.push_back(pathOf(slot));
    }
    return true;
}

hid::DevicePtr VirtualKit::open(const std::string& devicePath, bool forReading) {
    // Parsed before taking the lock, since it needs only the path.
    const auto slot = slotOf(devicePath);
    std::lock_guard lock(core_->mutex);
    if (!slot || *slot >= core_->options.interfaceCount || core_->destroyed) return nullptr;
    if (*slot == core_->options.kitIndex && !core_->plugged) return nullptr;
    if (core_->openFails.count(*slot)) return nullptr;
    auto device = std::make_shared<VirtualDevice>(core_, *slot, forReading);
    // Kept as a raw pointer; the handle's destructor removes it from this list.
    core_->devices.push_back(device.get());
    return device;
}

void VirtualKit::plug() {
    std::function<void(bool)> listener;
    {
        std::lock_guard lock(core_->mutex);
        // A second plug does nothing: no power-on and no listener call.
        if (core_->plugged) return;
        core_->plugged = true;
        // The chip is powered by the board: plugging in is a power-on.
        core_->chip.powerOn();
        // Makes the first scan fall one period after plugging in.
        core_->schedule.restart();
        listener = core_->plugListener;
    }
    // The listener runs after the lock is released, so it can call back into the kit, such as
    // plugged(), without blocking on the core's mutex.
    if (listener) listener(true);
}

void VirtualKit::unplug() {
    std::function<void(bool)> listener;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->plugged) return;
        core_->plugged = false;
        // Only kit handles are marked gone; handles on the other interfaces stay usable.
        core_->markGone(true);
        listener = core_->plugListener;
    }
    if (listener) listener(false);
}

bool VirtualKit::plugged() const {
    std::lock_guard lock(core_->mutex);
    return core_->plugged;
}

void VirtualKit::setPlugListener(std::function<void(bool plugged)> listener) {
    std::lock_guard lock(core_->mutex);
    core_->plugListener = std::move(listener);
}

void VirtualKit::setListFails(bool fails) {
    std::lock_guard lock(core_->mutex);
    core_->listFails = fails;
}

void VirtualKit::setOpenFails(int index, bool fails) {
    std::lock_guard lock(core_->mutex);
    setMember(core_->openFails, index, fails);
}

void VirtualKit::setAttributesFail(int index, bool fails) {
    std::lock_guard lock(core_->mutex);
    setMember(core_->attributeFails, index, fails);
}

void VirtualKit::setCapabilitiesFail(int index, bool fails) {
    std::lock_guard lock(core_->mutex);
    setMember(core_->capabilityFails, index, fails);
}

std::string VirtualKit::kitPath() const {
    std::lock_guard lock(core_->mutex);
    return pathOf(core_->options.kitIndex);
}

int VirtualKit::openDeviceCount() const {
    std::lock_guard lock(core_->mutex);
    // Counts only handles that are neither closed nor gone; destroyed handles are already off the
    // list.
    return static_cast<int>(std::count_if(core_->devices.begin(), core_->devices.end(),
                                          [](const VirtualDevice* d) { return d->usable(); }));
}

}  // namespace quor::virtualkit
