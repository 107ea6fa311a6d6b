#pragma once
// The real HID layer on Linux: hidapi's hidraw backend. Enumeration lists every hidraw
// interface present; lengths come from the kernel's copy of each report descriptor.
#include "base/hid_device.h"

namespace quor::hid {

class HidapiBackend : public HidBackend {
public:
    HidapiBackend();
    ~HidapiBackend() override;
    bool enumerate(std::vector<std::string>& devicePaths) override;
    DevicePtr open(const std::string& devicePath, bool forReading) override;
    OpenFailure lastOpenFailure() const override { return lastOpenFailure_; }

private:
    struct Entry {
        std::string path;
        Attributes ids;
    };
    std::vector<Entry> snapshot_;
    bool initialised_ = false;
    OpenFailure lastOpenFailure_;
};

} // namespace quor::hid
