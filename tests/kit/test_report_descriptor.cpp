// Input report length from report descriptors, as the hidraw backend reads them from sysfs.
#include <gtest/gtest.h>

#include <vector>

#include "kit/core/report_descriptor.h"

namespace quor {
namespace {

struct DescriptorCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint16_t> length;
    bool numbered;
};

// A vendor-defined 64-byte in / 64-byte out device without report ids, like the kit.
const std::vector<std::uint8_t> kitLike = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,              // usage page, usage, collection
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40,  // logical 0..255, size 8, count 64
    0x09, 0x01, 0x81, 0x02,                                // input
    0x95, 0x40, 0x09, 0x01, 0x91, 0x02,                    // output
    0xC0};

const std::vector<std::uint8_t> numberedTwoReports = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,
    0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02,        // id 1: 8 bytes in
    0x85, 0x02, 0x75, 0x08, 0x95, 0x20, 0x81, 0x02,        // id 2: 32 bytes in
    0xC0};

const std::vector<std::uint8_t> bitsAndPushPop = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,
    0x75, 0x01, 0x95, 0x03, 0x81, 0x02,                    // 3 bits
    0xA4, 0x75, 0x05, 0x95, 0x01, 0x81, 0x03, 0xB4,        // push, 5 bits padding, pop
    0x95, 0x08, 0x81, 0x02,                                // 8 more bits with size 1 restored
    0xC0};

class DescriptorTest : public ::testing::TestWithParam<DescriptorCase> {};

// The expected length counts one byte more than the largest input report: kit_like has 64 data
// bytes, so 65; numbered_largest_wins takes id 2's 32 bytes over id 1's 8, plus one, so 33;
// bits_round_up_push_pop adds 3 + 5 + 8 = 16 bits, 2 bytes, plus one, so 3.
TEST_P(DescriptorTest, LengthAndNumbering) {
    const DescriptorCase& c = GetParam();
    // Descriptors with no input item, an item cut short or no bytes at all give std::nullopt, not
    // a length of zero.
    EXPECT_EQ(inputReportLengthFromDescriptor(c.bytes.data(), c.bytes.size()), c.length);
    // Only the descriptor with report-id items reports true; a descriptor that cannot be parsed
    // reports false.
    EXPECT_EQ(descriptorUsesReportIds(c.bytes.data(), c.bytes.size()), c.numbered);
}

// The lambda names each instantiation after the case's name field, so a failure reads as, for
// example, Descriptors/DescriptorTest.LengthAndNumbering/kit_like.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, DescriptorTest,
    ::testing::Values(DescriptorCase{"kit_like", kitLike, 65, false},
                      DescriptorCase{"numbered_largest_wins", numberedTwoReports, 33, true},
                      DescriptorCase{"bits_round_up_push_pop", bitsAndPushPop, 3, false},
                      DescriptorCase{"output_only", {0x75, 0x08, 0x95, 0x40, 0x91, 0x02}, std::nullopt, false},
                      DescriptorCase{"truncated_item", {0x75, 0x08, 0x96, 0x40}, std::nullopt, false},
                      DescriptorCase{"empty", {}, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutputIdCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint8_t id;
};

class OutputReportIdTest : public ::testing::TestWithParam<OutputIdCase> {};

// An id of 0 stands both for an unnumbered output report and for no output report found, as in the
// input_only, truncated and empty cases.
TEST_P(OutputReportIdTest, IdOfTheFirstOutputReport) {
    const OutputIdCase& c = GetParam();
    EXPECT_EQ(outputReportIdFromDescriptor(c.bytes.data(), c.bytes.size()), c.id);
}

// Inserts a report-id item at offset 7, just after the usage page, usage and collection items, so
// that the kit's input and output reports both fall under that id.
std::vector<std::uint8_t> numberedKit(std::uint8_t id) {
    std::vector<std::uint8_t> d = kitLike;
    d.insert(d.begin() + 7, {0x85, id});
    return d;
}

// output_under_its_own_id expects the id in force at the output item (2), not the input's;
// id_restored_by_pop expects 3 because the pop undoes the push-time change to 4 before the output
// item.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, OutputReportIdTest,
    ::testing::Values(OutputIdCase{"unnumbered_kit", kitLike, 0},
                      OutputIdCase{"numbered_kit", numberedKit(1), 1},
                      OutputIdCase{"numbered_kit_id_5", numberedKit(5), 5},
                      OutputIdCase{"output_under_its_own_id",
                                   {0x85, 0x01, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0x85, 0x02, 0x91, 0x02}, 2},
                      OutputIdCase{"id_restored_by_pop",
                                   {0x85, 0x03, 0xA4, 0x85, 0x04, 0x81, 0x02, 0xB4, 0x91, 0x02}, 3},
                      OutputIdCase{"input_only", numberedTwoReports, 0},
                      OutputIdCase{"truncated", {0x85}, 0},
                      OutputIdCase{"empty", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quor
