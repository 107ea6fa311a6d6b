/*
 * Maps platform device notifications to the link's event codes, always as a pair with
 * nodes-changed second, and maps anything else to no events.
 */
#include "kit/link/device_monitor.h"

namespace quor {

std::vector<int> deviceEventsForAction(const std::string& action) {
    if (action == "add") return {deviceArrival, deviceNodesChanged};
    if (action == "remove") return {deviceRemoveComplete, deviceNodesChanged};
    return {};
}

std::vector<int> deviceEventsForMessage(unsigned message, std::uintptr_t wParam,
                                        std::uint32_t deviceType) {
    constexpr unsigned deviceChangeMessage = 0x0219;  // WM_DEVICECHANGE
    constexpr std::uint32_t deviceInterfaceType = 5;  // DBT_DEVTYP_DEVICEINTERFACE
    if (message != deviceChangeMessage || deviceType != deviceInterfaceType) return {};
    // wParam is compared with the event codes directly, so deviceArrival and deviceRemoveComplete
    // hold the same numbers as the matching Windows notification codes.
    if (wParam == deviceArrival) return {deviceArrival, deviceNodesChanged};
    if (wParam == deviceRemoveComplete) return {deviceRemoveComplete, deviceNodesChanged};
    return {};
}

}  // namespace quor
