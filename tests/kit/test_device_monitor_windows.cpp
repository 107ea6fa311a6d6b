// The Windows device-change monitor on the system's own message path: device-change messages
// sent to the window it registered reach the link's handler, in the link's order.
#include <windows.h>
// After windows.h.
#include <dbt.h>
#include <gtest/gtest.h>

#include <vector>

#include "kit/link/device_monitor.h"

namespace quor {
namespace {

TEST(WindowsDeviceMonitor, InterfaceArrivalsAndRemovalsReachTheLinkInOrder) {
    SystemDeviceMonitor monitor;
    std::vector<int> events;
    // The value start returns is the window that receives WM_DEVICECHANGE; a null value means no
    // window was made, so nothing below could be sent.
    const auto window = reinterpret_cast<HWND>(monitor.start([&](int e) { events.push_back(e); }));
    ASSERT_NE(window, nullptr);

    DEV_BROADCAST_DEVICEINTERFACE_W hid{};
    hid.dbcc_size = sizeof hid;
    hid.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    DEV_BROADCAST_HDR volume{};
    volume.dbch_size = sizeof volume;
    volume.dbch_devicetype = DBT_DEVTYP_VOLUME;
    const auto send = [&](WPARAM kind, const void* header) {
        // SendMessageW returns only after the window procedure has handled the message, so each
        // event is already recorded when send returns and no message loop is needed.
        SendMessageW(window, WM_DEVICECHANGE, kind, reinterpret_cast<LPARAM>(header));
    };
    send(DBT_DEVICEARRIVAL, &hid);
    send(DBT_DEVICEARRIVAL, &volume);
    send(DBT_DEVNODES_CHANGED, nullptr);
    send(DBT_DEVICEREMOVECOMPLETE, &hid);
    // Only the interface header yields events, each as a pair ending in nodes-changed; the volume
    // arrival and the bare nodes-changed broadcast yield none.
    EXPECT_EQ(events, (std::vector<int>{deviceArrival, deviceNodesChanged, deviceRemoveComplete,
                                        deviceNodesChanged}));
}

TEST(WindowsDeviceMonitor, TwoMonitorsEachGetTheirOwnWindow) {
    SystemDeviceMonitor first;
    SystemDeviceMonitor second;
    int firstEvents = 0;
    int secondEvents = 0;
    const auto a = reinterpret_cast<HWND>(first.start([&](int) { ++firstEvents; }));
    const auto b = reinterpret_cast<HWND>(second.start([&](int) { ++secondEvents; }));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    DEV_BROADCAST_DEVICEINTERFACE_W hid{};
    hid.dbcc_size = sizeof hid;
    hid.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    SendMessageW(b, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&hid));
    EXPECT_EQ(firstEvents, 0);
    // The one removal sent to the second window gives it the removal and the nodes-changed that
    // follows, while the first window receives nothing.
    EXPECT_EQ(secondEvents, 2);
}

}  // namespace
}  // namespace quor
