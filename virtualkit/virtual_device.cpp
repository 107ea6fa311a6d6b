/*
 * Implements the HID handle on the shared core, and every call takes the core's mutex. Kit handles
 * drain a queue of their own that the core fills, and writes to a kit handle go on to the core as
 * frames. A handle's destructor removes it from the core's list, so the core holds no pointer to a
 * destroyed handle. close and markGone both empty the queue and make usable() false, after which
 * read reports the device as gone.
 */
#include "virtualkit/virtual_device.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "virtualkit/virtual_kit_core.h"

namespace quor::virtualkit {
namespace {

constexpr std::uint16_t otherInputLength = 9;

// Made-up neighbours: one shares the kit's vendor id, one its product id.
hid::Attributes madeUpIds(int other) {
    // Neighbour 0 shares the kit's vendor id and neighbour 1 its product id; later ones share
    // neither and get product id 0x0100 plus their index.
    if (other == 0) return {kitVendorId, 0x0004};
    if (other == 1) return {0x2A11, kitProductId};
    return {0x2A11, static_cast<std::uint16_t>(0x0100 + other)};
}

}  // namespace

VirtualDevice::VirtualDevice(std::shared_ptr<VirtualKit::Core> core, int slot, bool forReading)
    : core_(std::move(core)),
      slot_(slot),
      isKit_(slot == core_->options.kitIndex),
      forReading_(forReading) {}

VirtualDevice::~VirtualDevice() {
    std::lock_guard lock(core_->mutex);
    auto& list = core_->devices;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool VirtualDevice::attributes(hid::Attributes& out) {
    std::lock_guard lock(core_->mutex);
    // A failure a test sets for this slot makes the call fail while the handle stays open.
    if (!usable() || core_->attributeFails.count(slot_)) return false;
    out = isKit_ ? hid::Attributes{kitVendorId, kitProductId, core_->options.serialNumber}
                 : otherIds();
    return true;
}

bool VirtualDevice::inputReportLength(std::uint16_t& out) {
    std::lock_guard lock(core_->mutex);
    if (!usable() || core_->capabilityFails.count(slot_)) return false;
    out = isKit_ ? core_->options.inputReportLength : otherInputLength;
    return true;
}

int VirtualDevice::read(std::uint8_t* buf, std::size_t capacity, int timeoutMs) {
    std::unique_lock lock(core_->mutex);
    if (!usable()) return hid::readDeviceGone;
    if (!forReading_ || buf == nullptr || capacity == 0) return hid::readError;
    // A negative timeout waits with no deadline.
    std::optional<Clock::time_point> deadline;
    if (timeoutMs >= 0) deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!usable()) return hid::readDeviceGone;
        if (isKit_) core_->catchUp();
        if (!queue_.empty()) {
            const Report report = std::move(queue_.front());
            queue_.pop_front();
            if (isKit_) ++core_->reportsTaken;
            // A buffer shorter than the report gets its first capacity bytes; the rest of that
            // report is dropped.
            const std::size_t n = std::min(capacity, report.size());
            std::memcpy(buf, report.data(), n);
            return static_cast<int>(n);
        }
        if (deadline && Clock::now() >= *deadline) return hid::readTimeout;
        // Sleeps until the deadline or the kit's next due scan, whichever is sooner, so a due scan
        // is not held back by a long timeout; close and markGone also wake it through changed.
        std::optional<Clock::time_point> wake = deadline;
        if (isKit_) {
            const auto due = core_->nextDueForWaits();
            if (due && (!wake || *due < *wake)) wake = due;
        }
        if (wake) {
            core_->changed.wait_until(lock, *wake);
        } else {
            core_->changed.wait(lock);
        }
    }
}

std::uint8_t VirtualDevice::outputReportId() {
    return isKit_ ? core_->options.reportId : 0;
}

int VirtualDevice::write(const std::uint8_t* buf, std::size_t length) {
    std::unique_lock lock(core_->mutex);
    if (!usable() || forReading_ || buf == nullptr) return -1;
    // Other interfaces accept and discard any write.
    if (!isKit_) return static_cast<int>(length);
    if (length != frameLength) return -1;
    core_->hearFrame(buf);
    return static_cast<int>(frameLength);
}

void VirtualDevice::close() {
    std::lock_guard lock(core_->mutex);
    closed_ = true;
    queue_.clear();
    // Wakes readers blocked in read so that they see the closed handle and return readDeviceGone.
    core_->changed.notify_all();
}

void VirtualDevice::markGone() {
    // Gives no notify of its own; Core::markGone notifies once after marking every handle.
    gone_ = true;
    queue_.clear();
}

void VirtualDevice::push(const Report& report) {
    queue_.push_back(report);
    while (queue_.size() > core_->options.queueCapacity) queue_.pop_front();
}

hid::Attributes VirtualDevice::otherIds() const {
    // The neighbour index skips the kit's slot: with kitIndex 2, slots 0, 1 and 3 become
    // neighbours 0, 1 and 2.
    const int other = slot_ < core_->options.kitIndex ? slot_ : slot_ - 1;
    const auto& ids = core_->options.otherIds;
    if (other < static_cast<int>(ids.size())) return ids[static_cast<std::size_t>(other)];
    return madeUpIds(other);
}

}  // namespace quor::virtualkit
