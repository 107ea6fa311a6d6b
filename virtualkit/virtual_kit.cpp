#include "virtualkit/virtual_kit.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>

#include "virtualkit/chip_model.h"

namespace quor::virtualkit {
namespace {

const std::string pathPrefix = "virtualkit:";
constexpr std::uint16_t otherInputLength = 9;
constexpr double maxReportsPerSecond = 1e6;
// Manual steps hand reports to the queues in slices, so a long step does not build one huge list.
constexpr int stepSlice = 256;

std::string pathOf(int slot) {
    return pathPrefix + std::to_string(slot);
}

std::optional<int> slotOf(const std::string& path) {
    if (path.compare(0, pathPrefix.size(), pathPrefix) != 0) return std::nullopt;
    const char* first = path.data() + pathPrefix.size();
    const char* last = path.data() + path.size();
    int slot = -1;
    auto [end, error] = std::from_chars(first, last, slot);
    if (error != std::errc() || end != last || first == last || slot < 0) return std::nullopt;
    return slot;
}

// Made-up neighbours: one shares the kit's vendor id, one its product id.
hid::Attributes madeUpIds(int other) {
    if (other == 0) return {kitVendorId, 0x0004};
    if (other == 1) return {0x2A11, kitProductId};
    return {0x2A11, static_cast<std::uint16_t>(0x0100 + other)};
}

class VirtualDevice;

}  // namespace

struct VirtualKit::Core {
    explicit Core(Options o)
        : options(std::move(o)),
          chip(ChipSettings{options.chipCode, options.strictModelMatch,
                            std::clamp<std::size_t>(options.inputReportLength, 8, 1024),
                            options.seed}) {
        options.inputReportLength =
            static_cast<std::uint16_t>(std::clamp<int>(options.inputReportLength, 8, 1024));
        options.queueCapacity = std::max<std::size_t>(options.queueCapacity, 1);
        options.kitIndex = std::max(options.kitIndex, 0);
        options.interfaceCount = std::max(options.interfaceCount, options.kitIndex + 1);
        plugged = options.plugged;
        listFails = options.listFails;
        streaming = options.streaming;
        setRate(options.reportsPerSecond);
    }

    Clock::time_point now() const { return options.clock ? options.clock() : Clock::now(); }

    void setRate(double rate) {
        rate = std::min(rate, maxReportsPerSecond);
        if (rate > 0) {
            period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / rate));
            if (period <= Clock::duration::zero()) period = Clock::duration(1);
            chip.setScanPeriod(1.0 / rate);
        } else {
            period = Clock::duration::zero();
        }
        nextDue = now() + period;
    }

    bool anyReceiver() const;
    // stampId: byte 0 becomes the kit's report id (reports the chip made, not injected ones).
    void deliver(const std::vector<Report>& reports, bool stampId = true);
    void catchUp();
    // When the next stream report falls due, on the steady clock that waits use.
    std::optional<Clock::time_point> nextDueForWaits() const {
        if (!streaming || !plugged || period <= Clock::duration::zero()) return std::nullopt;
        return Clock::now() + (nextDue - now());
    }
    void markGone(bool kitOnly);

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Options options;
    ChipModel chip;
    bool plugged = true;
    bool listFails = false;
    bool streaming = true;
    bool destroyed = false;
    Clock::duration period{};
    Clock::time_point nextDue{};
    std::set<int> openFails, attributeFails, capabilityFails;
    std::vector<VirtualDevice*> devices;
    std::vector<Frame> frames;
    std::function<void(bool)> plugListener;
    std::uint64_t reportsTaken = 0;
};

namespace {

class VirtualDevice : public hid::HidDevice {
  public:
    VirtualDevice(std::shared_ptr<VirtualKit::Core> core, int slot, bool forReading)
        : core_(std::move(core)),
          slot_(slot),
          isKit_(slot == core_->options.kitIndex),
          forReading_(forReading) {}

    ~VirtualDevice() override {
        std::lock_guard lock(core_->mutex);
        auto& list = core_->devices;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    bool attributes(hid::Attributes& out) override {
        std::lock_guard lock(core_->mutex);
        if (!usable() || core_->attributeFails.count(slot_)) return false;
        out = isKit_ ? hid::Attributes{kitVendorId, kitProductId, core_->options.serialNumber} : otherIds();
        return true;
    }

    bool inputReportLength(std::uint16_t& out) override {
        std::lock_guard lock(core_->mutex);
        if (!usable() || core_->capabilityFails.count(slot_)) return false;
        out = isKit_ ? core_->options.inputReportLength : otherInputLength;
        return true;
    }

    int read(std::uint8_t* buf, std::size_t capacity, int timeoutMs) override {
        std::unique_lock lock(core_->mutex);
        if (!usable()) return hid::readDeviceGone;
        if (!forReading_ || buf == nullptr || capacity == 0) return hid::readError;
        std::optional<Clock::time_point> deadline;
        if (timeoutMs >= 0) deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (!usable()) return hid::readDeviceGone;
            if (isKit_) core_->catchUp();
            if (!queue_.empty()) {
                const Report report = std::move(queue_.front());
                queue_.pop_front();
                if (isKit_) ++core_->reportsTaken;
                const std::size_t n = std::min(capacity, report.size());
                std::memcpy(buf, report.data(), n);
                return static_cast<int>(n);
            }
            if (deadline && Clock::now() >= *deadline) return hid::readTimeout;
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

    std::uint8_t outputReportId() override { return isKit_ ? core_->options.reportId : 0; }

    int write(const std::uint8_t* buf, std::size_t length) override {
        std::unique_lock lock(core_->mutex);
        if (!usable() || forReading_ || buf == nullptr) return -1;
        if (!isKit_) return static_cast<int>(length);
        if (length != frameLength) return -1;
        Frame frame{};
        std::memcpy(frame.data(), buf, frameLength);
        core_->frames.push_back(frame);
        core_->catchUp();
        // A numbered kit hears only its own report id; the chip sees the frame as unnumbered.
        Frame heard = frame;
        if (core_->options.reportId != 0) heard[0] = frame[0] == core_->options.reportId ? 0 : 0xFF;
        std::vector<Report> answers;
        core_->chip.handleFrame(heard.data(), length, answers);
        core_->deliver(answers);
        core_->changed.notify_all();
        return static_cast<int>(frameLength);
    }

    void close() override {
        std::lock_guard lock(core_->mutex);
        closed_ = true;
        queue_.clear();
        core_->changed.notify_all();
    }

    // Called with the core's mutex held.
    bool usable() const { return !closed_ && !gone_; }
    bool receives() const { return isKit_ && forReading_ && usable(); }
    bool isKit() const { return isKit_; }
    void markGone() {
        gone_ = true;
        queue_.clear();
    }
    std::size_t waiting() const { return queue_.size(); }
    void push(const Report& report) {
        queue_.push_back(report);
        while (queue_.size() > core_->options.queueCapacity) queue_.pop_front();
    }

  private:
    hid::Attributes otherIds() const {
        const int other = slot_ < core_->options.kitIndex ? slot_ : slot_ - 1;
        const auto& ids = core_->options.otherIds;
        if (other < static_cast<int>(ids.size())) return ids[static_cast<std::size_t>(other)];
        return madeUpIds(other);
    }

    std::shared_ptr<VirtualKit::Core> core_;
    const int slot_;
    const bool isKit_;
    const bool forReading_;
    bool closed_ = false;
    bool gone_ = false;
    std::deque<Report> queue_;
};

}  // namespace

std::size_t VirtualKit::reportsWaiting() const {
    std::lock_guard lock(core_->mutex);
    std::size_t n = 0;
    for (const VirtualDevice* device : core_->devices) {
        if (device->receives()) n += device->waiting();
    }
    return n;
}

std::uint64_t VirtualKit::reportsTaken() const {
    std::lock_guard lock(core_->mutex);
    return core_->reportsTaken;
}

bool VirtualKit::Core::anyReceiver() const {
    return std::any_of(devices.begin(), devices.end(),
                       [](const VirtualDevice* d) { return d->receives(); });
}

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

void VirtualKit::Core::catchUp() {
    if (!streaming || !plugged || destroyed || period <= Clock::duration::zero()) return;
    const auto t = now();
    if (t < nextDue) return;
    auto due = static_cast<std::uint64_t>((t - nextDue) / period) + 1;
    nextDue += period * static_cast<Clock::rep>(due);
    if (!anyReceiver()) {
        chip.skipScans(due);
        return;
    }
    // Nobody could hold more than a queue's worth; older scans would only be dropped.
    const auto capacity = static_cast<std::uint64_t>(options.queueCapacity);
    if (due > capacity) {
        chip.skipScans(due - capacity);
        due = capacity;
    }
    std::vector<Report> out;
    for (std::uint64_t i = 0; i < due; ++i) chip.scan(out);
    deliver(out);
}

void VirtualKit::Core::markGone(bool kitOnly) {
    for (VirtualDevice* device : devices)
        if (!kitOnly || device->isKit()) device->markGone();
    changed.notify_all();
}

VirtualKit::VirtualKit() : VirtualKit(Options{}) {}

VirtualKit::VirtualKit(Options options) : core_(std::make_shared<Core>(std::move(options))) {}

VirtualKit::~VirtualKit() {
    std::lock_guard lock(core_->mutex);
    core_->destroyed = true;
    core_->plugListener = nullptr;
    core_->markGone(false);
}

bool VirtualKit::enumerate(std::vector<std::string>& devicePaths) {
    std::lock_guard lock(core_->mutex);
    devicePaths.clear();
    if (core_->listFails) return false;
    for (int slot = 0; slot < core_->options.interfaceCount; ++slot) {
        if (slot == core_->options.kitIndex && !core_->plugged) continue;
        devicePaths.push_back(pathOf(slot));
    }
    return true;
}

hid::DevicePtr VirtualKit::open(const std::string& devicePath, bool forReading) {
    const auto slot = slotOf(devicePath);
    std::lock_guard lock(core_->mutex);
    if (!slot || *slot >= core_->options.interfaceCount || core_->destroyed) return nullptr;
    if (*slot == core_->options.kitIndex && !core_->plugged) return nullptr;
    if (core_->openFails.count(*slot)) return nullptr;
    auto device = std::make_shared<VirtualDevice>(core_, *slot, forReading);
    core_->devices.push_back(device.get());
    return device;
}

void VirtualKit::plug() {
    std::function<void(bool)> listener;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->plugged) return;
        core_->plugged = true;
        // The chip is powered by the board: plugging in is a power-on.
        core_->chip.powerOn();
        core_->nextDue = core_->now() + core_->period;
        listener = core_->plugListener;
    }
    if (listener) listener(true);
}

void VirtualKit::unplug() {
    std::function<void(bool)> listener;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->plugged) return;
        core_->plugged = false;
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

namespace {
void setMember(std::set<int>& set, int index, bool on) {
    if (on) {
        set.insert(index);
    } else {
        set.erase(index);
    }
}
}  // namespace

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
    return static_cast<int>(std::count_if(core_->devices.begin(), core_->devices.end(),
                                          [](const VirtualDevice* d) { return d->usable(); }));
}

std::vector<Frame> VirtualKit::frames() const {
    std::lock_guard lock(core_->mutex);
    return core_->frames;
}

std::size_t VirtualKit::frameCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->frames.size();
}

void VirtualKit::clearFrames() {
    std::lock_guard lock(core_->mutex);
    core_->frames.clear();
}

bool VirtualKit::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(core_->mutex);
    return core_->changed.wait_for(lock, timeout, [&] { return core_->frames.size() >= count; });
}

void VirtualKit::setStreaming(bool on) {
    std::lock_guard lock(core_->mutex);
    if (on && !core_->streaming) core_->nextDue = core_->now() + core_->period;
    core_->streaming = on;
    core_->changed.notify_all();
}

bool VirtualKit::streaming() const {
    std::lock_guard lock(core_->mutex);
    return core_->streaming;
}

void VirtualKit::setReportsPerSecond(double rate) {
    std::lock_guard lock(core_->mutex);
    core_->catchUp();
    core_->setRate(rate);
    core_->changed.notify_all();
}

void VirtualKit::step(int n) {
    std::lock_guard lock(core_->mutex);
    if (!core_->plugged || core_->destroyed) return;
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

void VirtualKit::injectReport(std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    std::lock_guard lock(core_->mutex);
    core_->catchUp();
    core_->deliver({std::move(bytes)}, false);
}

void VirtualKit::setChipCode(std::uint8_t chipCode) {
    std::lock_guard lock(core_->mutex);
    core_->chip.setChipCode(chipCode);
}

std::uint8_t VirtualKit::chipCode() const {
    std::lock_guard lock(core_->mutex);
    return core_->chip.chipCode();
}

std::uint8_t VirtualKit::chipRegister(std::uint8_t address) const {
    std::lock_guard lock(core_->mutex);
    return core_->chip.reg(address);
}

void VirtualKit::setChipRegister(std::uint8_t address, std::uint8_t value) {
    std::lock_guard lock(core_->mutex);
    core_->chip.setReg(address, value);
}

void VirtualKit::setLooseConnection(bool loose) {
    std::lock_guard lock(core_->mutex);
    core_->chip.setLooseConnection(loose);
}

bool VirtualKit::waveformMode() const {
    std::lock_guard lock(core_->mutex);
    return core_->chip.waveformMode();
}

std::uint16_t VirtualKit::touchMask() const {
    std::lock_guard lock(core_->mutex);
    return core_->chip.touchMask();
}

void VirtualKit::setFingerEnabled(bool on) {
    std::lock_guard lock(core_->mutex);
    core_->chip.signals().setFingerEnabled(on);
}

void VirtualKit::setNoise(int amplitude) {
    std::lock_guard lock(core_->mutex);
    core_->chip.signals().setNoise(amplitude);
}

void VirtualKit::setKeyValue(int key, std::optional<int> value) {
    std::lock_guard lock(core_->mutex);
    core_->chip.signals().setOverride(key, value);
}

void VirtualKit::setPinInputLevels(std::uint16_t levels) {
    std::lock_guard lock(core_->mutex);
    core_->chip.setPinInputLevels(levels);
}

}  // namespace quor::virtualkit
