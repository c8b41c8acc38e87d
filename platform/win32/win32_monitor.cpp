/*
 * Asks Windows about the primary monitor and returns plain values. The rectangles come from the
 * monitor's handle, the modes from its device name, which ReadPrimaryModes gets through
 * PrimaryDeviceName. Nothing is cached, so each call sees the monitors as they are at that moment.
 * Failed queries give default or partly filled results, which callers have to check for.
 */
#include "win32_monitor.h"

#include "window_system.h"

#include <windows.h>

#include <algorithm>
#include <tuple>

namespace {

// Modes of fewer bits a pixel are not offered.
constexpr DWORD kFewestBits = 16;

HMONITOR PrimaryMonitor() {
    // The primary monitor holds the virtual screen's origin.
    return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

} // namespace

std::wstring PrimaryDeviceName() {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) return device.DeviceName;
        // The size field has to be right at each call, so it is set again before the structure is
        // reused.
        device.cb = sizeof device;
    }
    return L"";
}

DesktopRect PrimaryMonitorRect() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(PrimaryMonitor(), &info)) return {};
    const RECT& r = info.rcMonitor;
    return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
}

// The monitor's rectangle less the task bar and docked bars. If the monitor query fails, the
// system-wide work area setting stands in for it.
DesktopRect PrimaryWorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT r{};
    if (GetMonitorInfoW(PrimaryMonitor(), &info)) {
        r = info.rcWork;
    } else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) {
        return {};
    }
    return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
}

NativeModes ReadPrimaryModes() {
    NativeModes out;
    const std::wstring device = PrimaryDeviceName();
    // A null name makes Windows use the current display device.
    const wchar_t* name = device.empty() ? nullptr : device.c_str();
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    for (DWORD i = 0; EnumDisplaySettingsW(name, i, &mode); ++i) {
        if (mode.dmBitsPerPel >= kFewestBits) {
            // 0 and 1 stand for the hardware's default rate: nobody says which.
            const int hertz = mode.dmDisplayFrequency > 1 ? int(mode.dmDisplayFrequency) : 0;
            out.modes.push_back(
                {int(mode.dmPelsWidth), int(mode.dmPelsHeight), int(mode.dmBitsPerPel), hertz});
        }
        mode.dmSize = sizeof mode;
    }
    // Widest first, then highest, then fastest; of one size and rate the deepest stays.
    auto order = [](const NativeMode& m) {
        // Negated values turn the ascending sort into a descending one: 1920x1080 at 60 Hz with 32
        // bits gives (-1920, -1080, -60, -32) and comes before the same mode with 16 bits.
        return std::make_tuple(-m.width, -m.height, -m.hertz, -m.depth);
    };
    std::sort(out.modes.begin(), out.modes.end(),
              [&](const NativeMode& a, const NativeMode& b) { return order(a) < order(b); });
    // std::unique drops only neighbours and keeps the first of them, so it depends on the sort
    // above.
    out.modes.erase(std::unique(out.modes.begin(), out.modes.end(),
                                [](const NativeMode& a, const NativeMode& b) {
                                    return a.width == b.width && a.height == b.height &&
                                           a.hertz == b.hertz;
                                }),
                    out.modes.end());
    mode.dmSize = sizeof mode;
    // If this fails, the desktop size keeps its initial values while the modes are still returned.
    if (EnumDisplaySettingsW(name, ENUM_CURRENT_SETTINGS, &mode)) {
        out.desktopWidth = int(mode.dmPelsWidth);
        out.desktopHeight = int(mode.dmPelsHeight);
    }
    return out;
}
