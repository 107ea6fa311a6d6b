#include <windows.h>
// After windows.h, which it needs.
#include <dbt.h>

#include "kit/link/device_monitor.h"

namespace quor {

namespace {

// The class of HID device interfaces (GUID_DEVINTERFACE_HID), spelled out so that no further
// Windows library is linked for it.
constexpr GUID hidInterfaceClass = {
    0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

constexpr wchar_t windowClassName[] = L"QuorTouchToolDeviceChanges";

}  // namespace

// The notifications go to a message-only window of the GUI thread: the link listens for kits
// before any window of the program exists and also without one (the headless commands), and the
// message reaches the window through the GUI thread's own message loop, which Qt runs.
struct SystemDeviceMonitor::Impl {
    HWND window = nullptr;
    HDEVNOTIFY notification = nullptr;
    std::function<void(int)> deliver;

    ~Impl() {
        if (notification != nullptr) UnregisterDeviceNotification(notification);
        if (window != nullptr) DestroyWindow(window);
    }

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
        auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == WM_DEVICECHANGE) {
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
            const std::uint32_t type = header != nullptr ? header->dbch_devicetype : 0;
            for (const int event : deviceEventsForMessage(message, wParam, type)) {
                if (self->deliver) self->deliver(event);
            }
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

SystemDeviceMonitor::SystemDeviceMonitor() : impl_(std::make_unique<Impl>()) {}
SystemDeviceMonitor::~SystemDeviceMonitor() = default;

std::uintptr_t SystemDeviceMonitor::start(std::function<void(int event)> deliver) {
    impl_->deliver = std::move(deliver);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Impl::windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = windowClassName;
    // A second monitor finds the class registered already.
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return 0;
    impl_->window = CreateWindowExW(0, windowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    instance, nullptr);
    if (impl_->window == nullptr) return 0;
    SetWindowLongPtrW(impl_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl_.get()));

    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = hidInterfaceClass;
    impl_->notification =
        RegisterDeviceNotificationW(impl_->window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (impl_->notification == nullptr) return 0;
    return reinterpret_cast<std::uintptr_t>(impl_->window);
}

}  // namespace quor
