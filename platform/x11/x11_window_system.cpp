// window_system.h on X11: X's error handling, what SDL's video is told before it starts, the
// primary monitor's modes and the desktop's work area.

#include "window_system.h"

#include "desktop_x11.h"
#include "fltk/fltk_toolkit.h"
#include "system.h"
#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_modes.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

void StartWindowSystemErrors() {
    StartX11ErrorHandling();
}

void PrepareSdlVideo() {
    // The view goes on the X display that the dialog used, whatever SDL_VIDEODRIVER asks for.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    if (*AppName()) setenv("SDL_VIDEO_X11_WMCLASS", AppName(), 1); // SDL 2.26 reads no hint
    // SDL asks for XRandR's version without asking whether the server has it, and libX11 would
    // tell stderr that it has not. Asked of the server SDL opens: the toolkit's where it is the
    // display DISPLAY names, else one of the moment; none without a server.
    const char* name = std::getenv("DISPLAY");
    void* toolkit = ToolkitDisplay();
    const bool same = toolkit && name && std::strcmp(X11DisplayName(toolkit), name) == 0;
    void* asked = same ? toolkit : OpenX11Display(nullptr);
    if (!asked) return;
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, X11HasRandr(asked) ? "1" : "0");
    if (!same) CloseX11Display(asked);
}

std::string VideoStartError(const std::string& reason) {
    return "cannot open the X display (" + reason + ")";
}

// On the toolkit's connection, or one of its own before the toolkit has one.
NativeModes ReadPrimaryModes() {
    const X11ModeList read = ReadX11Modes(ToolkitDisplay());
    NativeModes modes;
    for (const X11Mode& m : read.modes)
        modes.modes.push_back({m.width, m.height, m.depth, m.hertz});
    modes.desktopWidth = read.desktopWidth;
    modes.desktopHeight = read.desktopHeight;
    return modes;
}

// Through a connection of the moment: Xlib's figures of a screen are those of when it connected.
DesktopRect PrimaryWorkArea() {
    void* fresh = OpenX11Display(nullptr);
    if (!fresh) return {};
    const DesktopRect area = X11PrimaryWorkArea(fresh, X11DefaultScreen(fresh));
    CloseX11Display(fresh);
    return area;
}
