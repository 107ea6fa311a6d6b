#include "kit/hid/hidapi_backend.h"

#include <hidapi/hidapi.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "base/regular_file_reader.h"
#include "kit/core/report_descriptor.h"

namespace quor::hid {
namespace {

// Reads are sliced so that close() from another thread is noticed within this time; the
// hid_device itself is freed only when the last owner lets go.
constexpr int readSliceMs = 50;

// The kernel keeps at most this much of a report descriptor.
constexpr std::size_t maxDescriptorBytes = 4096;

#ifdef _WIN32
// Windows hands the descriptor only to its own HID parser; hidapi reads and writes an
// unnumbered report there exactly as on Linux (without, respectively with, a leading 0).
std::vector<std::uint8_t> readDescriptor(const std::string&) {
    return {};
}

// A device that fails a read on Windows has gone: its handle does not come back.
bool nodeExists(const std::string&) {
    return false;
}
#else
bool nodeExists(const std::string& devicePath) {
    return ::access(devicePath.c_str(), F_OK) == 0;
}

std::vector<std::uint8_t> readDescriptor(const std::string& devicePath) {
    const auto slash = devicePath.rfind('/');
    const std::string node = devicePath.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string bytes;
    readSmallFile("/sys/class/hidraw/" + node + "/device/report_descriptor", maxDescriptorBytes,
                  bytes);
    return {bytes.begin(), bytes.end()};
}
#endif

std::string utf8(const wchar_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        const auto c = static_cast<std::uint32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class HidapiDevice : public HidDevice {
  public:
    HidapiDevice(hid_device* handle, std::string path, Attributes ids)
        : handle_(handle), path_(std::move(path)), ids_(ids) {
        const auto descriptor = readDescriptor(path_);
        numbered_ = descriptorUsesReportIds(descriptor.data(), descriptor.size());
        outputReportId_ = outputReportIdFromDescriptor(descriptor.data(), descriptor.size());
        length_ = inputReportLengthFromDescriptor(descriptor.data(), descriptor.size());
    }
    ~HidapiDevice() override { hid_close(handle_); }

    bool attributes(Attributes& out) override {
        out = ids_;
        return true;
    }
    bool inputReportLength(std::uint16_t& out) override {
        if (!length_) return false;
        out = *length_;
        return true;
    }
    std::uint8_t outputReportId() override { return outputReportId_; }
    int read(std::uint8_t* buf, std::size_t capacity, int timeoutMs) override {
        if (capacity < 2) return readError;
        int waited = 0;
        for (;;) {
            if (closed_) return readDeviceGone;
            const int slice =
                timeoutMs < 0 ? readSliceMs : std::min(readSliceMs, timeoutMs - waited);
            int n;
            {
                std::lock_guard lock(ioMutex_);
                n = numbered_ ? hid_read_timeout(handle_, buf, capacity, slice)
                              : hid_read_timeout(handle_, buf + 1, capacity - 1, slice);
            }
            if (n < 0) return nodeExists(path_) ? readError : readDeviceGone;
            if (n > 0) {
                if (numbered_) return n;
                buf[0] = 0;
                return n + 1;
            }
            waited += slice;
            if (timeoutMs >= 0 && waited >= timeoutMs) return readTimeout;
        }
    }
    int write(const std::uint8_t* buf, std::size_t length) override {
        if (closed_) return -1;
        std::lock_guard lock(ioMutex_);
        return hid_write(handle_, buf, length);
    }
    void close() override { closed_ = true; }

  private:
    hid_device* handle_;
    std::string path_;
    Attributes ids_;
    bool numbered_ = false;
    std::uint8_t outputReportId_ = 0;
    std::optional<std::uint16_t> length_;
    std::atomic<bool> closed_{false};
    std::mutex ioMutex_;
};

// hidapi keeps its own error text; the errno of its failed open() may be overwritten on the way,
// so a denied node is confirmed by asking for the same access again.
int openError(const std::string& devicePath, int reported) {
    if (reported == EACCES || reported == EPERM) return reported;
#ifdef _WIN32
    // Windows has no permissions on HID devices that the user could change.
    (void)devicePath;
    return reported;
#else
    if (::access(devicePath.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
        return errno;
    return reported;
#endif
}

}  // namespace

HidapiBackend::HidapiBackend() {
    initialised_ = hid_init() == 0;
}

HidapiBackend::~HidapiBackend() {
    if (initialised_) hid_exit();
}

bool HidapiBackend::enumerate(std::vector<std::string>& devicePaths) {
    devicePaths.clear();
    snapshot_.clear();
    if (!initialised_) return false;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* it = list; it != nullptr; it = it->next) {
        // One interface can be listed once per top-level collection; keep it once.
        bool seen = false;
        for (const Entry& entry : snapshot_) seen = seen || entry.path == it->path;
        if (seen) continue;
        snapshot_.push_back({it->path, {it->vendor_id, it->product_id, utf8(it->serial_number)}});
        devicePaths.push_back(it->path);
    }
    hid_free_enumeration(list);
    return true;
}

DevicePtr HidapiBackend::open(const std::string& devicePath, bool /*forReading*/) {
    lastOpenFailure_ = {};
    for (const Entry& entry : snapshot_) {
        if (entry.path != devicePath) continue;
        errno = 0;
        hid_device* handle = hid_open_path(devicePath.c_str());
        if (handle == nullptr) {
            lastOpenFailure_ = {openError(devicePath, errno), true, entry.ids};
            return nullptr;
        }
        return std::make_shared<HidapiDevice>(handle, devicePath, entry.ids);
    }
    return nullptr;
}

}  // namespace quor::hid
