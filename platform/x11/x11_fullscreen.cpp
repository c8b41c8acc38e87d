// window_system.h's fullscreen on X11: the primary monitor switched through XRandR for the view's
// window, recorded and watched so that every end gives the mode back (display_config.h,
// display_watcher.h), other clients' changes followed, and the mode given back while the user
// is elsewhere.

#include "window_system.h"

#include "desktop_x11.h"
#include "display_config.h"
#include "display_watcher.h"
#include "sdl_x11_window.h"
#include "x11_connection.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// The primary monitor as it was before a fullscreen display opened, and while it is ours the
// switch of its mode. The switch and its undo go through SDL's own connection, as XWayland
// emulates a mode only for the client that asked for it and that client's fullscreen windows.
// A connection of our own tells when another client changes the monitors meanwhile, and when
// the shared record changes, so that our own copy of our entry follows the hand-overs.
struct MonitorSwitch {
    DisplayConfig monitors;
    OutputMode chosen;                // the primary's mode found for the size asked for
    bool screenIsShown = false;       // viewers see the whole screen, or no XRandR: no switch
    void* switchConnection = nullptr; // SDL's, which made the switch; set while it is held
    ModeSwitch ours;                  // our entry, also when the record no longer holds it
    void* changes = nullptr;          // RandR's change events and the root's properties
    int randrEvents = 0;              // RandR's first event code on that connection
    // While the user is elsewhere (another window has the focus, or the view is minimised) the
    // desktop has its mode back, and the mode asked for is switched again on return; only for a
    // switch of ours, and where a window manager minimises and restores the view.
    bool givesWay = false;
    bool hadFocus = false; // since the view opened: a view not focused yet has not been left
    bool away = false;
    int width = 0, height = 0, rate = 0; // asked for
};
MonitorSwitch fullscreen;

std::string Asked() {
    return std::to_string(fullscreen.width) + "x" + std::to_string(fullscreen.height);
}

// Another client may re-mode, move or turn off monitors while we are fullscreen. Their changes
// stay; the view follows the primary monitor, drawn scaled when its size is no longer ours.
void StartFollowingMonitors(const char* displayName) {
    MonitorSwitch& m = fullscreen;
    m.changes = OpenMonitorWatch(displayName, &m.randrEvents);
}

// The record changed: an earlier switcher's end may have handed our entry what it found, or
// another client's change taken it over. The watcher is told whatever our entry is now.
void FollowOurEntry() {
    MonitorSwitch& m = fullscreen;
    ModeSwitch now = m.ours;
    if (ReadModeSwitch(m.changes, &now) && std::memcmp(&now, &m.ours, sizeof now) != 0) {
        m.ours = now;
        WatchModeSwitch(X11DisplayName(m.changes), m.ours);
    }
}

// What the record and another client's sets did to our entry.
void FollowSwitchEvents(const MonitorEvents& events) {
    MonitorSwitch& m = fullscreen;
    if (!m.switchConnection) return;
    if (events.record) FollowOurEntry();
    if (events.claimLost) {
        // Whatever the other client chose stays, also when the record no longer holds us.
        m.ours.mode = 0;
        WatchModeSwitch(X11DisplayName(m.changes), m.ours);
    }
}

void FollowMonitors(SDL_Window* window) {
    MonitorSwitch& m = fullscreen;
    if (!m.changes || !X11EventsPending(m.changes)) return;
    MonitorEvents events;
    ReadMonitorEvents(m.changes, m.randrEvents, m.ours, &events);
    if (events.monitors) DecideMonitorEvents(m.changes, m.randrEvents, m.ours, &events);
    FollowSwitchEvents(events);
    if (!events.monitors) return;
    DisplayConfig now;
    if (!ReadDisplayConfig(m.changes, &now) || now.primary < 0) return;
    // A nested server resized with its host window (Xephyr) has the new screen at once, but its
    // CRTC only once a client asks it to probe: the view keeps to what the screen still holds.
    const CrtcConfig& primary = now.crtcs[now.primary];
    const int left = std::max(primary.x, 0), top = std::max(primary.y, 0);
    const int right = std::min(primary.x + primary.width, now.width);
    const int bottom = std::min(primary.y + primary.height, now.height);
    if (right <= left || bottom <= top) return;
    int x, y, width, height;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    if (x != left || y != top) SDL_SetWindowPosition(window, left, top);
    if (width != right - left || height != bottom - top)
        SDL_SetWindowSize(window, right - left, bottom - top);
}

// A set by another client just before our end, still unread, is theirs all the same.
void StopFollowingMonitors() {
    MonitorSwitch& m = fullscreen;
    if (!m.changes) return;
    MonitorEvents events;
    DecideMonitorEvents(m.changes, m.randrEvents, m.ours, &events);
    FollowSwitchEvents(events);
    CloseX11Display(m.changes);
    m.changes = nullptr;
}

// A fresh reading of the monitors through a connection of the moment (Xlib's figures of a
// screen are those of when it connected), and the primary monitor's mode of width x height
// nearest rate Hz; false without a lit monitor or without the mode. A screen that no XRandR
// switches shows as it is any size that it holds, as a monitor's modes fit its screen.
bool ReadMonitors(int width, int height, int rate, OutputMode* mode) {
    MonitorSwitch& m = fullscreen;
    void* fresh = OpenX11Display(nullptr);
    const bool ok =
        fresh && ReadDisplayConfig(fresh, &m.monitors) && m.monitors.primary >= 0 &&
        (m.monitors.switchable ? FindPrimaryMode(fresh, m.monitors, width, height, rate, mode)
                               : width <= m.monitors.width && height <= m.monitors.height);
    m.screenIsShown = ok && (!m.monitors.switchable || X11ViewersSeeTheScreen(fresh));
    if (fresh) CloseX11Display(fresh);
    return ok;
}

void UndoSwitch() {
    if (fullscreen.switchConnection &&
        UndoPrimaryMode(fullscreen.switchConnection, fullscreen.ours))
        ReleaseModeSwitch(); // else the watcher tries again when we end
    fullscreen.switchConnection = nullptr;
}

const CrtcConfig& PrimaryCrtc() {
    return fullscreen.monitors.crtcs[fullscreen.monitors.primary];
}

// Asks the window manager, before the window is mapped, to show it over the whole of the
// monitor it is placed on, without a frame. Without a window manager the window stays where it
// was placed, which is that monitor's corner. Returns SDL's connection and the window; null for
// a window that is not an X11 one.
void* MarkFullscreen(SDL_Window* sdlWindow, unsigned long* xWindow) {
    void* sdlDisplay = nullptr;
    if (!SdlX11Window(sdlWindow, &sdlDisplay, xWindow)) return nullptr;
    MarkX11Fullscreen(sdlDisplay, *xWindow);
    return sdlDisplay;
}

// Tells this program's switches from other programs' in the record they share.
unsigned long SwitcherToken() {
    return (std::random_device{}() & 0x7fffffffu) | 1u;
}

// What the error says when the switch is not made.
const char* SwitchFailure(SwitchResult result) {
    switch (result) {
    case SwitchResult::kRecordFull:
        return "the record of mode switches shared with other programs is full";
    case SwitchResult::kOutputGone:
        return "the primary monitor's output is gone";
    default:
        return "the X server refused it";
    }
}

// Switches the primary monitor for the fullscreen window xWindow, watched and recorded.
bool SwitchPrimary(void* sdlDisplay, unsigned long xWindow, const OutputMode& chosen,
                   std::string* error) {
    // Recorded even at the monitor's own mode, so that another instance's end leaves the mode
    // alone while we show it; watched before it switches, so a crash midway is undone. Until
    // the switch is made our entry names nothing to undo but what the record holds.
    const ModeSwitcher switcher = {SwitcherToken(), xWindow};
    MonitorSwitch& m = fullscreen;
    m.ours = ModeSwitch{long(switcher.token), long(switcher.window)};
    WatchModeSwitch(X11DisplayName(sdlDisplay), m.ours);
    m.switchConnection = sdlDisplay;
    // Followed from before the switch, so that no other client's set after it goes unseen.
    StartFollowingMonitors(X11DisplayName(sdlDisplay));
    const SwitchResult result =
        SwitchPrimaryMode(sdlDisplay, m.monitors, chosen.id, switcher, &m.ours);
    if (result != SwitchResult::kSwitched) {
        StopFollowingMonitors();
        *error = "cannot switch to display mode " + Asked() + " at " +
                 std::to_string(std::lround(chosen.hertz)) + " Hz: " + SwitchFailure(result);
        return false;
    }
    WatchModeSwitch(X11DisplayName(sdlDisplay), m.ours);
    return true;
}

// The desktop's mode back while the user is elsewhere, by the same undo as at the end; the view
// is minimised, as programs that switch modes do.
void GiveWay(SDL_Window* window) {
    StopFollowingMonitors();
    UndoSwitch();
    fullscreen.away = true;
    SDL_MinimizeWindow(window);
}

// A fresh switch by the rules of the first, after which the manager fits the view to the monitor
// again. Where it cannot be made (the mode or the monitor gone meanwhile, the record full) the
// view shows at the desktop's mode, scaled, until the next return tries again.
void TakeBack(SDL_Window* window) {
    MonitorSwitch& m = fullscreen;
    m.away = false;
    void* sdlDisplay;
    unsigned long xWindow;
    OutputMode chosen;
    if (!SdlX11Window(window, &sdlDisplay, &xWindow) ||
        !ReadMonitors(m.width, m.height, m.rate, &chosen))
        return;
    std::string error;
    if (SwitchPrimary(sdlDisplay, xWindow, chosen, &error))
        RefitX11Fullscreen(sdlDisplay, xWindow);
    else
        UndoSwitch();
}

bool FocusElsewhere(SDL_Window* window) {
    void* sdlDisplay;
    unsigned long xWindow;
    return SdlX11Window(window, &sdlDisplay, &xWindow) && X11FocusElsewhere(sdlDisplay, xWindow);
}

// Only a loss after the view had the focus counts, and only to another window, or a minimise:
// the focus passing to nobody, to the frame or to the manager's own windows while it still
// names the view active is the manager re-placing the view (around our switch, a restart).
void FollowFocus(SDL_Window* window) {
    MonitorSwitch& m = fullscreen;
    if (!m.givesWay) return;
    const Uint32 flags = SDL_GetWindowFlags(window);
    const bool minimised = (flags & SDL_WINDOW_MINIMIZED) != 0;
    const bool focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0 && !minimised;
    if (m.away) {
        if (focused) TakeBack(window);
    } else if (focused) {
        m.hadFocus = true;
    } else if (m.hadFocus && (minimised || FocusElsewhere(window))) {
        GiveWay(window);
    }
}

} // namespace

// At the primary monitor's corner, as large as that monitor where no switch will make it so.
bool PlanFullscreen(int width, int height, int rate, DesktopRect* place, int* hertz,
                    std::string* error) {
    fullscreen = {};
    fullscreen.width = width;
    fullscreen.height = height;
    fullscreen.rate = rate;
    if (!ReadMonitors(width, height, rate, &fullscreen.chosen)) {
        *error = "no display mode " + Asked() + " at " + std::to_string(rate) + " Hz";
        return false;
    }
    place->x = PrimaryCrtc().x;
    place->y = PrimaryCrtc().y;
    place->width = fullscreen.screenIsShown ? PrimaryCrtc().width : width;
    place->height = fullscreen.screenIsShown ? PrimaryCrtc().height : height;
    *hertz = fullscreen.chosen.hertz > 0 ? int(std::lround(fullscreen.chosen.hertz)) : 0;
    return true;
}

// Marks the hidden window fullscreen and switches the primary monitor to the chosen mode, but
// where viewers see the whole screen or no XRandR switches it: there the view covers the
// monitor as it is, drawn scaled, as it does where a compositor only emulates the mode.
bool EnterFullscreen(SDL_Window* window, std::string* error) {
    unsigned long xWindow = 0;
    void* sdlDisplay = MarkFullscreen(window, &xWindow);
    if (!sdlDisplay) {
        *error = "fullscreen needs SDL's X11 video driver";
        return false;
    }
    if (fullscreen.screenIsShown) {
        if (fullscreen.monitors.switchable) StartFollowingMonitors(X11DisplayName(sdlDisplay));
        return true;
    }
    if (!SwitchPrimary(sdlDisplay, xWindow, fullscreen.chosen, error)) return false;
    // Only a monitor that the desktop shows in our mode needs it back; only a manager minimises
    // the view and gives it back to the user.
    fullscreen.givesWay = !fullscreen.monitors.modesEmulated && X11WindowManagerRunning(sdlDisplay);
    return true;
}

void FollowFullscreen(SDL_Window* window) {
    FollowFocus(window);
    FollowMonitors(window);
    KeepModeSwitchWatched();
}

void LeaveFullscreen() {
    StopFollowingMonitors();
    UndoSwitch();
    fullscreen = {};
}
