// Fullscreen on the primary monitor: a borderless window over it and a real mode switch, made
// with CDS_FULLSCREEN so that Windows gives the mode back when the process goes, however it
// goes. While the user is elsewhere (another window has the focus, or the view is minimised)
// the desktop has its mode back; the mode is switched again on return.

#include "window_system.h"

#include "platform_reset.h"
#include "win32_monitor.h"
#include "win32_window.h"

#include <SDL.h>

#include <climits>
#include <cstdlib>
#include <windows.h>

namespace {

struct FullscreenSwitch {
    std::wstring device; // the primary's display device, as planned
    DEVMODEW mode{};     // planned
    bool planned = false;
    bool switched = false; // the mode is ours now
    SDL_Window* window = nullptr;
    bool hadFocus = false; // since the view opened: a view not focused yet has not been left
    bool away = false;
    bool minimisedAway = false; // shown minimised since the view was left
};
FullscreenSwitch fullscreen;

const wchar_t* DeviceName() {
    return fullscreen.device.empty() ? nullptr : fullscreen.device.c_str();
}

std::string ModeText(const DEVMODEW& mode) {
    return std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight) + " at " +
           std::to_string(mode.dmDisplayFrequency) + " Hz";
}

bool Switch(std::string* error) {
    DEVMODEW mode = fullscreen.mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    const LONG result =
        ChangeDisplaySettingsExW(DeviceName(), &mode, nullptr, CDS_FULLSCREEN, nullptr);
    if (result != DISP_CHANGE_SUCCESSFUL) {
        if (error) *error = "cannot switch to display mode " + ModeText(mode);
        return false;
    }
    fullscreen.switched = true;
    return true;
}

void GiveBack() {
    if (!fullscreen.switched) return;
    ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
    fullscreen.switched = false;
}

// The window over the whole primary monitor as it is shown now.
void Cover() {
    const DesktopRect monitor = PrimaryMonitorRect();
    if (monitor.width <= 0 || !fullscreen.window) return;
    int x, y, width, height;
    SDL_GetWindowPosition(fullscreen.window, &x, &y);
    SDL_GetWindowSize(fullscreen.window, &width, &height);
    if (x != monitor.x || y != monitor.y)
        SDL_SetWindowPosition(fullscreen.window, monitor.x, monitor.y);
    if (width != monitor.width || height != monitor.height)
        SDL_SetWindowSize(fullscreen.window, monitor.width, monitor.height);
}

void ResetFullscreen() {
    GiveBack();
    fullscreen = {};
}
const bool resetAdded = AddResetStep(ResetFullscreen);

} // namespace

bool PlanFullscreen(int width, int height, int rate, DesktopRect* place, int* hertz,
                    std::string* error) {
    fullscreen.planned = false;
    fullscreen.device = PrimaryDeviceName();
    DEVMODEW mode{}, best{};
    mode.dmSize = sizeof mode;
    bool found = false;
    for (DWORD i = 0; EnumDisplaySettingsW(DeviceName(), i, &mode); ++i) {
        // Of the rates nearest the one asked for, the faster; of those the deepest.
        const bool fits = int(mode.dmPelsWidth) == width && int(mode.dmPelsHeight) == height &&
                          mode.dmBitsPerPel >= 16;
        if (fits) {
            const int gap = std::abs(int(mode.dmDisplayFrequency) - rate);
            const int bestGap = found ? std::abs(int(best.dmDisplayFrequency) - rate) : INT_MAX;
            const bool better =
                !found || gap < bestGap ||
                (gap == bestGap && (mode.dmDisplayFrequency > best.dmDisplayFrequency ||
                                    (mode.dmDisplayFrequency == best.dmDisplayFrequency &&
                                     mode.dmBitsPerPel > best.dmBitsPerPel)));
            if (better) best = mode;
            found = true;
        }
        mode.dmSize = sizeof mode;
    }
    if (!found) {
        if (error)
            *error = "no display mode " + std::to_string(width) + "x" + std::to_string(height) +
                     " at " + std::to_string(rate) + " Hz";
        return false;
    }
    fullscreen.mode = best;
    fullscreen.planned = true;
    const DesktopRect monitor = PrimaryMonitorRect();
    *place = {monitor.x, monitor.y, width, height};
    *hertz = best.dmDisplayFrequency > 1 ? int(best.dmDisplayFrequency) : 0; // 1: the default
    return true;
}

bool EnterFullscreen(SDL_Window* window, std::string* error) {
    if (!fullscreen.planned) {
        if (error) *error = "no fullscreen mode planned";
        return false;
    }
    SDL_SetWindowBordered(window, SDL_FALSE);
    if (!Switch(error)) return false;
    fullscreen.window = window;
    fullscreen.hadFocus = false;
    fullscreen.away = false;
    Cover();
    return true;
}

void FollowFullscreen(SDL_Window* window) {
    if (window != fullscreen.window || !window) return;
    const Uint32 flags = SDL_GetWindowFlags(window);
    const bool minimised = flags & SDL_WINDOW_MINIMIZED;
    const bool focused = (flags & SDL_WINDOW_INPUT_FOCUS) && !minimised;
    if (fullscreen.away) {
        // Back once it has the focus, or is shown again after it was minimised: a task bar or a
        // window manager may restore it before it is given the focus.
        fullscreen.minimisedAway = fullscreen.minimisedAway || minimised;
        const bool back = focused || (!minimised && fullscreen.minimisedAway);
        if (!back || !Switch(nullptr)) return;
        fullscreen.away = false;
        fullscreen.minimisedAway = false;
        Cover();
        SDL_RaiseWindow(window);
        return;
    }
    if (focused) {
        fullscreen.hadFocus = true;
        Cover(); // another program may have changed the monitors meanwhile
        return;
    }
    if (!fullscreen.hadFocus) return;
    GiveBack();
    fullscreen.away = true;
    if (!minimised) SDL_MinimizeWindow(window);
}

void LeaveFullscreen() {
    GiveBack();
    fullscreen = {};
}
