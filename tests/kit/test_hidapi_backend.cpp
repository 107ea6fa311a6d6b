// The hidapi backend on whatever this machine has: listing works without any kit, and paths
// that are not in the latest listing are never opened.
#include <gtest/gtest.h>

#include "kit/hid/hidapi_backend.h"

namespace quor::hid {
namespace {

TEST(HidapiBackend, ListsWithoutAKitAndRefusesUnknownPaths) {
    HidapiBackend backend;
    std::vector<std::string> paths;
    ASSERT_TRUE(backend.enumerate(paths));
    EXPECT_EQ(backend.open("/dev/hidraw-that-does-not-exist", false), nullptr);
    EXPECT_EQ(backend.open("", true), nullptr);
}

}  // namespace
}  // namespace quor::hid
