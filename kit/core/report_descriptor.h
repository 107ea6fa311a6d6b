#pragma once
// Input report length from a HID report descriptor, counted the way the kit's capabilities
// give it: the largest input report's data bytes plus one byte for the report id, which is
// present (as 0) even when the device does not number its reports.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quor {

// nullopt when the descriptor is malformed (an item runs past the end) or declares no input.
std::optional<std::uint16_t> inputReportLengthFromDescriptor(const std::uint8_t* bytes,
                                                             std::size_t size);

// True when the descriptor numbers its reports (any Report ID item); then byte 0 of a report
// read from the device is the id itself rather than an implied 0.
bool descriptorUsesReportIds(const std::uint8_t* bytes, std::size_t size);

// The report id of the first output report the descriptor declares: what byte 0 of every output
// report written to the device must be. 0 when the descriptor does not number its reports, has
// no output report or is malformed.
std::uint8_t outputReportIdFromDescriptor(const std::uint8_t* bytes, std::size_t size);

} // namespace quor

