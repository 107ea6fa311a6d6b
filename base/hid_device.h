#pragma once
// The HID layer: the only way the program reaches a kit. Two implementations exist: the hidapi
// (hidraw) backend for real boards and the virtual kit. Later sources (replay, uhid) plug in here.
//
// Byte conventions, whatever the backend: byte 0 of every report is the report id (0 for the
// kit's unnumbered reports), reads deliver the kit's declared input length including byte 0
// (which may be longer than 65 bytes), writes take the full 65-byte output report including
// byte 0, which the sender sets to outputReportId().
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quor::hid {

struct Attributes {
    Attributes() = default;
    Attributes(std::uint16_t vendor, std::uint16_t product, std::string serial = {})
        : vendorId(vendor), productId(product), serialNumber(std::move(serial)) {}
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string serialNumber;  // UTF-8; empty when the device has none
};

// Result of HidDevice::read beyond a positive byte count.
enum ReadStatus : int {
    readTimeout = 0,    // no report arrived within the timeout
    readError = -1,     // transient failure; the device may still be there
    readDeviceGone = -2 // the device was unplugged or closed; no later read will succeed
};

// One opened interface. Owned through std::shared_ptr: the session holds it as a handle and the
// reader thread keeps its own reference, so close() from the GUI thread is safe while a read is
// blocked in another thread.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Vendor and product ids; false when they cannot be read.
    virtual bool attributes(Attributes& out) = 0;
    // Input report byte length from the device's capabilities (report descriptor), including
    // the report-id byte; false when the capabilities cannot be read.
    virtual bool inputReportLength(std::uint16_t& out) = 0;
    // Reads one input report into buf (at most capacity bytes, byte 0 = report id).
    // Returns the number of bytes stored (> 0), or a ReadStatus. Waits at most timeoutMs
    // (negative: until a report arrives or the device is closed or gone).
    virtual int read(std::uint8_t* buf, std::size_t capacity, int timeoutMs) = 0;
    // The report id the device's output report carries (its descriptor's Report ID), 0 for a
    // device that does not number its reports.
    virtual std::uint8_t outputReportId() { return 0; }
    // Writes one output report (byte 0 = report id). Returns bytes written or -1.
    virtual int write(const std::uint8_t* buf, std::size_t length) = 0;
    // Releases the device. A read blocked in another thread returns readDeviceGone promptly.
    // Idempotent.
    virtual void close() = 0;
};

using DevicePtr = std::shared_ptr<HidDevice>;

// The list of present HID interfaces and opening them by index.
class HidBackend {
public:
    virtual ~HidBackend() = default;
    // Takes a snapshot of the HID interfaces present now. False when no list can be obtained.
    virtual bool enumerate(std::vector<std::string>& devicePaths) = 0;
    // Opens a path from the latest snapshot for reading or writing; nullptr when it fails.
    virtual DevicePtr open(const std::string& devicePath, bool forReading) = 0;

    // Why the latest open() returned nullptr, so the user can be told what to fix: error is
    // the system's errno value (EACCES: this user may not open the node; 0: not known), and
    // ids are the interface's vendor and product ids when the list knew them without opening.
    struct OpenFailure {
        int error = 0;
        bool idsKnown = false;
        Attributes ids;
    };
    virtual OpenFailure lastOpenFailure() const { return {}; }
};

} // namespace quor::hid
