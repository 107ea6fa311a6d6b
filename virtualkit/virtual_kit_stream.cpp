// The report stream: scans against the schedule (or on demand in steps), delivered to every
// reading handle of the kit.
#include <algorithm>

#include "virtualkit/virtual_device.h"
#include "virtualkit/virtual_kit_core.h"

namespace quor::virtualkit {
namespace {

// Manual steps hand reports to the queues in slices, so a long step does not build one huge list.
constexpr int stepSlice = 256;

}  // namespace

// The chip's scan period follows the rate the schedule answers with, and only when that is
// positive: 100 per second gives 0.01 s. Otherwise the chip keeps its old period.
void VirtualKit::Core::setRate(double rate) {
    const double inEffect = schedule.setRate(rate);
    if (inEffect > 0) chip.setScanPeriod(1.0 / inEffect);
}

bool VirtualKit::Core::anyReceiver() const {
    return std::any_of(devices.begin(), devices.end(),
                       [](const VirtualDevice* d) { return d->receives(); });
}

// The loop copies each report (it is taken by value), so stamping byte 0 never alters the caller's
// list. An unnumbered kit stamps 0 there. Empty reports are left unstamped.
void VirtualKit::Core::deliver(const std::vector<Report>& reports, bool stampId) {
    if (reports.empty()) return;
    for (VirtualDevice* device : devices) {
        if (!device->receives()) continue;
        for (Report report : reports) {
            if (stampId && !report.empty()) report[0] = options.reportId;
            device->push(report);
        }
    }
    changed.notify_all();
}

// Due scans are taken from the schedule even when no handle receives them. The chip is then told
// to skip them, so they are not scanned and queued later in one burst.
void VirtualKit::Core::catchUp() {
    if (!streaming || !plugged || destroyed) return;
    auto due = schedule.takeDue();
    if (due == 0) return;
    if (!anyReceiver()) {
        chip.skipScans(due);
        return;
    }
    // Nobody could hold more than a queue's worth; older scans would only be dropped.
    const auto capacity = static_cast<std::uint64_t>(options.queueCapacity);
    // Older scans are skipped, not queued: with a capacity of 256 and 1000 scans due, 744 are
    // skipped and the last 256 are scanned and delivered.
    if (due > capacity) {
        chip.skipScans(due - capacity);
        due = capacity;
    }
    std::vector<Report> out;
    for (std::uint64_t i = 0; i < due; ++i) chip.scan(out);
    deliver(out);
}

std::optional<Clock::time_point> VirtualKit::Core::nextDueForWaits() const {
    if (!streaming || !plugged || !schedule.running()) return std::nullopt;
    return schedule.nextDueForWaits();
}

void VirtualKit::setStreaming(bool on) {
    std::lock_guard lock(core_->mutex);
    // Only a change from off to on restarts the schedule; turning streaming on while it is already
    // on leaves the schedule alone.
    if (on && !core_->streaming) core_->schedule.restart();
    core_->streaming = on;
    core_->changed.notify_all();
}

bool VirtualKit::streaming() const {
    std::lock_guard lock(core_->mutex);
    return core_->streaming;
}

void VirtualKit::setReportsPerSecond(double rate) {
    std::lock_guard lock(core_->mutex);
    // Scans already due are run at the old rate first, so the new rate counts only from now on.
    core_->catchUp();
    core_->setRate(rate);
    core_->changed.notify_all();
}

void VirtualKit::step(int n) {
    std::lock_guard lock(core_->mutex);
    if (!core_->plugged || core_->destroyed) return;
    // Streamed reports that fell due earlier are queued ahead of the stepped ones. The steps
    // themselves run in streaming mode too. For n = 600 the slices are 256, 256 and 88; n <= 0
    // scans nothing.
    core_->catchUp();
    std::vector<Report> out;
    while (n > 0) {
        const int slice = std::min(n, stepSlice);
        out.clear();
        for (int i = 0; i < slice; ++i) core_->chip.scan(out);
        core_->deliver(out);
        n -= slice;
    }
}

// Injected bytes are not stamped with the report id, so they arrive exactly as given. An empty
// report is dropped before the lock is taken.
void VirtualKit::injectReport(std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    std::lock_guard lock(core_->mutex);
    core_->catchUp();
    core_->deliver({std::move(bytes)}, false);
}

std::size_t VirtualKit::reportsWaiting() const {
    std::lock_guard lock(core_->mutex);
    std::size_t n = 0;
    for (const VirtualDevice* device : core_->devices) {
        // Only handles that receive reports are counted.
        if (device->receives()) n += device->waiting();
    }
    return n;
}

std::uint64_t VirtualKit::reportsTaken() const {
    std::lock_guard lock(core_->mutex);
    return core_->reportsTaken;
}

}  // namespace quor::virtualkit
