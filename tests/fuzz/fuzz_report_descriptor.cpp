// The report-descriptor parser on any bytes.
#include <cstddef>
#include <cstdint>

#include "kit/core/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)quor::inputReportLengthFromDescriptor(data, size);
    (void)quor::descriptorUsesReportIds(data, size);
    return 0;
}
