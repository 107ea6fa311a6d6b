/*
 * Walks HID report descriptor bytes item by item. A short item is a prefix byte whose low two bits
 * give 0, 1, 2 or 4 data bytes. A long item (prefix 0xFE) is skipped whole. Three separate scans
 * share this walk and the little-endian data reader. The first sums Input bits per report id while
 * tracking Report Size, Report Count and Report ID through Push and Pop. The second only looks for
 * a Report ID item. The third stops at the first Output item.
 */
#include "kit/core/report_descriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace quor {
namespace {

// Holds the global item values that Input counting needs; Push and Pop save and restore all three
// together.
struct Globals {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

// Reads the bytes little-endian: data bytes 0x00 0x02 give 512.
std::uint32_t unsignedData(const std::uint8_t* data, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return value;
}

} // namespace

std::optional<std::uint16_t> inputReportLengthFromDescriptor(const std::uint8_t* bytes,
                                                             std::size_t size) {
    Globals globals;
    std::vector<Globals> stack;
    std::map<std::uint32_t, std::uint64_t> inputBits;  // by report id
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t prefix = bytes[i];
        if (prefix == 0xFE) {  // long item: size in the next byte, tag after it
            if (i + 2 >= size) return std::nullopt;
            const std::size_t dataSize = bytes[i + 1];
            if (i + 3 + dataSize > size) return std::nullopt;
            i += 3 + dataSize;
            continue;
        }
        // Size code 3 means four bytes; for example, prefix 0x75 has code 1 and so one data byte.
        const std::size_t dataSize = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
        if (i + 1 + dataSize > size) return std::nullopt;
        const std::uint32_t data = unsignedData(bytes + i + 1, dataSize);
        const int type = (prefix >> 2) & 0x03;
        const int tag = prefix >> 4;
        // Input counts with the globals in force at that point. For example, 0x75 0x08 (Report
        // Size 8), 0x95 0x40 (Report Count 64) and then 0x81 0x02 add 512 bits to report id 0 when
        // no Report ID came before.
        if (type == 0 && tag == 0x8) {  // Main: Input
            inputBits[globals.reportId] +=
                static_cast<std::uint64_t>(globals.reportSize) * globals.reportCount;
        } else if (type == 1) {  // Global
            switch (tag) {
                case 0x7: globals.reportSize = data; break;
                case 0x9: globals.reportCount = data; break;
                case 0x8: globals.reportId = data; break;
                case 0xA: stack.push_back(globals); break;
                case 0xB:
                    // A Pop without a matching Push makes the descriptor count as malformed.
                    if (stack.empty()) return std::nullopt;
                    globals = stack.back();
                    stack.pop_back();
                    break;
                default: break;
            }
        }
        i += 1 + dataSize;
    }
    std::uint64_t largest = 0;
    for (const auto& [id, bits] : inputBits) largest = std::max(largest, bits);
    if (largest == 0) return std::nullopt;
    // The length is whole bytes plus the id byte: the 512 bits above give 64 + 1 = 65.
    const std::uint64_t length = (largest + 7) / 8 + 1;
    if (length > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(length);
}

bool descriptorUsesReportIds(const std::uint8_t* bytes, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t prefix = bytes[i];
        if (prefix == 0xFE) {
            if (i + 1 >= size) return false;
            i += 3 + bytes[i + 1];
            continue;
        }
        // Matches prefixes 0x84..0x87, a Report ID item of any data size; its value is not read.
        if ((prefix & 0xFC) == 0x84) return true;  // Global item, tag Report ID
        i += 1 + ((prefix & 0x03) == 3 ? 4 : (prefix & 0x03));
    }
    return false;
}

std::uint8_t outputReportIdFromDescriptor(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t reportId = 0;
    std::vector<std::uint32_t> stack;
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t prefix = bytes[i];
        if (prefix == 0xFE) {
            if (i + 1 >= size) return 0;
            i += 3 + bytes[i + 1];
            continue;
        }
        const std::size_t dataSize = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
        if (i + 1 + dataSize > size) return 0;
        const std::uint32_t data = unsignedData(bytes + i + 1, dataSize);
        // Prefixes 0x90..0x93 are Main Output; the id in effect at that point is returned, cut to
        // its low 8 bits.
        if (prefix >> 2 == 0x24) return static_cast<std::uint8_t>(reportId);  // Main: Output
        if ((prefix & 0xFC) == 0x84) reportId = data;                         // Global: Report ID
        // Unlike the Input scan, Push and Pop here save and restore only the report id.
        if ((prefix & 0xFC) == 0xA4) stack.push_back(reportId);               // Global: Push
        if ((prefix & 0xFC) == 0xB4) {                                        // Global: Pop
            if (stack.empty()) return 0;
            reportId = stack.back();
            stack.pop_back();
        }
        i += 1 + dataSize;
    }
    return 0;
}

} // namespace quor
