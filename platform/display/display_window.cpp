#include "display_window.h"

#include "desktop_rect.h"
#include "desktop_x11.h"
#include "display_config.h"
#include "display_watcher.h"
#include "graphics_target.h"
#include "opengl.h"
#include "platform_reset.h"
#include "sdl_x11_window.h"
#include "system.h"
#include "window_fit.h"
#include "window_icon.h"
#include "x11_connection.h"
#include "x11_glx.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

struct DisplayWindowState {
    std::string title;
    std::string error;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    TGraphics graphics;      // the display as the current target
    bool driverSync = false; // the driver took the swap interval
    int swapInterval = -1;   // as last set in the driver; -1 unknown
    MonitorSwitch monitorSwitch;
};
DisplayWindowState display;

// SDL's video, which lasts from the platform's start to its end, through every display.
struct Video {
    bool started = false;
    std::string error; // why it did not start
};
Video video;

// Set at the start for the whole process: no reset step puts it back.
DisplayEventHooks eventHooks;

// Buffer bits of the flags argument; -1 asks for the default.
constexpr int kBackBuffer = 2, kAlphaBuffer = 4, kDepthBuffer = 8, kStencilBuffer = 16,
              kAccumBuffer = 32;
constexpr int kDefaultBuffers = kBackBuffer | kDepthBuffer | kAccumBuffer;
// The mode argument: 1 fullscreen; 2, or any other, a window.
constexpr int kFullscreenMode = 1;

// Another client may re-mode, move or turn off monitors while we are fullscreen. Their changes
// stay; the view follows the primary monitor, drawn scaled when its size is no longer ours.
void StartFollowingMonitors(const char* displayName) {
    MonitorSwitch& m = display.monitorSwitch;
    m.changes = OpenMonitorWatch(displayName, &m.randrEvents);
}

// The record changed: an earlier switcher's end may have handed our entry what it found, or
// another client's change taken it over. The watcher is told whatever our entry is now.
void FollowOurEntry() {
    MonitorSwitch& m = display.monitorSwitch;
    ModeSwitch now = m.ours;
    if (ReadModeSwitch(m.changes, &now) && std::memcmp(&now, &m.ours, sizeof now) != 0) {
        m.ours = now;
        WatchModeSwitch(X11DisplayName(m.changes), m.ours);
    }
}

// What the record and another client's sets did to our entry.
void FollowSwitchEvents(const MonitorEvents& events) {
    MonitorSwitch& m = display.monitorSwitch;
    if (!m.switchConnection) return;
    if (events.record) FollowOurEntry();
    if (events.claimLost) {
        // Whatever the other client chose stays, also when the record no longer holds us.
        m.ours.mode = 0;
        WatchModeSwitch(X11DisplayName(m.changes), m.ours);
    }
}

void FollowMonitors() {
    MonitorSwitch& m = display.monitorSwitch;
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
    SDL_GetWindowPosition(display.window, &x, &y);
    SDL_GetWindowSize(display.window, &width, &height);
    if (x != left || y != top) SDL_SetWindowPosition(display.window, left, top);
    if (width != right - left || height != bottom - top)
        SDL_SetWindowSize(display.window, right - left, bottom - top);
}

// A set by another client just before our end, still unread, is theirs all the same.
void StopFollowingMonitors() {
    MonitorSwitch& m = display.monitorSwitch;
    if (!m.changes) return;
    MonitorEvents events;
    DecideMonitorEvents(m.changes, m.randrEvents, m.ours, &events);
    FollowSwitchEvents(events);
    CloseX11Display(m.changes);
    m.changes = nullptr;
}

// The view's leaving and return, decided at each flip.
void FollowFocus();

void MakeCurrent(TGraphics*) {
    // SDL skips the call while it believes its context current, but the dialog's canvas
    // (FLTK) may have made its own current since.
    if (CurrentGLXContext() != display.context) SDL_GL_MakeCurrent(display.window, nullptr);
    SDL_GL_MakeCurrent(display.window, display.context);
}

// The driver's wait for the retrace paces only the frames that its swap shows.
void FollowDriverSync() {
    display.graphics.vsync = display.driverSync && !FrameShownByServer();
}

void Swap(TGraphics* g) {
    // A flip without sync must not wait for a driver that would.
    const int wanted = g->sync && g->vsync ? 1 : 0;
    if (wanted != display.swapInterval) {
        SDL_GL_SetSwapInterval(wanted);
        display.swapInterval = wanted;
    }
    if (!PresentWindowFit()) SDL_GL_SwapWindow(display.window); // else the X server showed it
    // Before the focus is followed, which reads the window's flags that the events update.
    if (eventHooks.frameShown) eventHooks.frameShown();
    FollowFocus();
    FollowMonitors();
    FollowWindowFit();
    FollowDriverSync();
    KeepModeSwitchWatched();
}

bool Fail(std::string reason) {
    display.error = std::move(reason);
    return false;
}

void SetBufferAttributes(int buffers, bool accumulation) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, buffers & kAlphaBuffer ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, buffers & kBackBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, buffers & kDepthBuffer ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, buffers & kStencilBuffer ? 8 : 0);
    const int accum = accumulation ? 8 : 0;
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, accum);
}

// A fresh reading of the monitors through a connection of the moment (Xlib's figures of a
// screen are those of when it connected), and the primary monitor's mode of width x height
// nearest rate Hz; false without a lit monitor or without the mode. A screen that no XRandR
// switches shows as it is any size that it holds, as a monitor's modes fit its screen.
bool ReadMonitors(int width, int height, int rate, OutputMode* mode) {
    MonitorSwitch& m = display.monitorSwitch;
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
    if (display.monitorSwitch.switchConnection &&
        UndoPrimaryMode(display.monitorSwitch.switchConnection, display.monitorSwitch.ours))
        ReleaseModeSwitch(); // else the watcher tries again when we end
    display.monitorSwitch.switchConnection = nullptr;
}

const CrtcConfig& PrimaryCrtc() {
    return display.monitorSwitch.monitors.crtcs[display.monitorSwitch.monitors.primary];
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

// The primary monitor's work area, read as the dialog reads it, through a connection of the
// moment; false without an X display.
bool ReadWorkArea(DesktopRect* area) {
    void* fresh = OpenX11Display(nullptr);
    if (!fresh) return false;
    *area = PrimaryWorkArea(fresh, X11DefaultScreen(fresh));
    CloseX11Display(fresh);
    return true;
}

// With a window manager the frame, not the window, is centred on the work area, or made to
// fill it: the window, placed at the area's corner, loses what the frame will take. SDL leaves
// the window's gravity at X's default, as that needs.
void PlaceFrame(const DesktopRect& workArea, bool fill) {
    void* sdlDisplay;
    unsigned long window;
    if (workArea.width <= 0 || !SdlX11Window(display.window, &sdlDisplay, &window)) return;
    const int screen = X11DefaultScreen(sdlDisplay);
    auto pause = [] { SDL_Delay(1); };
    if (!fill) {
        CentreFrameOn(sdlDisplay, screen, window, workArea, pause);
        return;
    }
    FrameExtents e;
    if (!RequestFrameExtents(sdlDisplay, screen, window, pause, &e)) return;
    const int width = workArea.width - e.left - e.right,
              height = workArea.height - e.top - e.bottom;
    if (width > 0 && height > 0) SDL_SetWindowSize(display.window, width, height);
}

int RefreshRate() {
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(display.window);
    if (SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    if (SDL_GetDesktopDisplayMode(index, &mode) == 0) return mode.refresh_rate;
    return 0;
}

void CloseWindow() {
    if (display.context) SDL_GL_DeleteContext(display.context);
    if (display.window) SDL_DestroyWindow(display.window);
    display.context = nullptr;
    display.window = nullptr;
}

void ResetDisplayWindow() {
    CloseDisplay();
    display = {};
}
const bool resetAdded = AddResetStep(ResetDisplayWindow);

} // namespace

bool StartVideo(void* xDisplay) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the ending signals are ours
    // The view goes on the X display that the dialog used, whatever SDL_VIDEODRIVER asks for.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    if (*AppName()) setenv("SDL_VIDEO_X11_WMCLASS", AppName(), 1); // SDL 2.26 reads no hint
    // SDL asks for XRandR's version without asking whether the server has it, and libX11 would
    // tell stderr that it has not.
    if (xDisplay) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, X11HasRandr(xDisplay) ? "1" : "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        video.error = std::string("cannot open the X display (") + SDL_GetError() + ")";
        return false;
    }
    video.error.clear();
    video.started = true;
    return true;
}

// SDL's windows and its X connection close. It switched no modes: ours are undone by
// CloseDisplay and, should the process die, by the display watcher.
void EndVideo() {
    if (video.started) SDL_Quit();
    video = {};
}

namespace {

// Where the window opens and its size (*window starts as width x height): fullscreen at the
// primary monitor's corner, after finding its mode of that size nearest rate Hz, and as large
// as that monitor where no switch will make it so; a window centred on the work area, which
// *workArea gets, or as large as the area, to be shrunk by its frame, for a window of no size.
bool PlaceWindow(bool fullscreen, int rate, DesktopRect* window, OutputMode* chosen,
                 DesktopRect* workArea) {
    if (!fullscreen && window->width == 0) {
        if (!ReadWorkArea(workArea) || workArea->width <= 0) return false;
        *window = *workArea;
        return true;
    }
    if (fullscreen) {
        if (!ReadMonitors(window->width, window->height, rate, chosen)) return false;
        window->x = PrimaryCrtc().x;
        window->y = PrimaryCrtc().y;
        if (display.monitorSwitch.screenIsShown) {
            window->width = PrimaryCrtc().width;
            window->height = PrimaryCrtc().height;
        }
    } else if (ReadWorkArea(workArea)) {
        const DesktopPoint at = CentreOn(*workArea, window->width, window->height);
        window->x = at.x;
        window->y = at.y;
    }
    return true;
}

bool CreateGLWindow(bool fullscreen, const DesktopRect& place, int flags) {
    // A window of our own needs no compositor bypass; a fullscreen one gains from it.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, fullscreen ? "1" : "0");
    const int buffers = flags == -1 ? kDefaultBuffers : flags;
    // SDL is not told of fullscreen: its own mode switch resizes the X screen to the mode, which
    // fails beside a second monitor, and places the window only through a window manager.
    const Uint32 windowFlags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | (fullscreen ? SDL_WINDOW_BORDERLESS : 0);
    // Many drivers have no accumulation buffer; nothing here needs one, so do without.
    for (bool accumulation : {(buffers & kAccumBuffer) != 0, false}) {
        SetBufferAttributes(buffers, accumulation);
        display.window =
            SDL_CreateWindow(AppTitle(), place.x, place.y, place.width, place.height, windowFlags);
        if (display.window) display.context = SDL_GL_CreateContext(display.window);
        if (display.context) return true;
        CloseWindow();
    }
    return false;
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
                   const std::string& asked) {
    // Recorded even at the monitor's own mode, so that another instance's end leaves the mode
    // alone while we show it; watched before it switches, so a crash midway is undone. Until
    // the switch is made our entry names nothing to undo but what the record holds.
    const ModeSwitcher switcher = {SwitcherToken(), xWindow};
    MonitorSwitch& m = display.monitorSwitch;
    m.ours = ModeSwitch{long(switcher.token), long(switcher.window)};
    WatchModeSwitch(X11DisplayName(sdlDisplay), m.ours);
    m.switchConnection = sdlDisplay;
    // Followed from before the switch, so that no other client's set after it goes unseen.
    StartFollowingMonitors(X11DisplayName(sdlDisplay));
    const SwitchResult result =
        SwitchPrimaryMode(sdlDisplay, m.monitors, chosen.id, switcher, &m.ours);
    if (result != SwitchResult::kSwitched) {
        StopFollowingMonitors();
        return Fail("cannot switch to display mode " + asked + " at " +
                    std::to_string(std::lround(chosen.hertz)) + " Hz: " + SwitchFailure(result));
    }
    WatchModeSwitch(X11DisplayName(sdlDisplay), m.ours);
    return true;
}

// Marks the hidden window fullscreen and switches the primary monitor to the chosen mode, but
// where viewers see the whole screen or no XRandR switches it: there the view covers the
// monitor as it is, drawn scaled, as it does where a compositor only emulates the mode.
bool SwitchToFullscreen(const OutputMode& chosen, const std::string& asked) {
    unsigned long xWindow = 0;
    void* sdlDisplay = MarkFullscreen(display.window, &xWindow);
    if (!sdlDisplay) return Fail("fullscreen needs SDL's X11 video driver");
    if (display.monitorSwitch.screenIsShown) {
        if (display.monitorSwitch.monitors.switchable)
            StartFollowingMonitors(X11DisplayName(sdlDisplay));
        return true;
    }
    if (!SwitchPrimary(sdlDisplay, xWindow, chosen, asked)) return false;
    // Only a monitor that the desktop shows in our mode needs it back; only a manager minimises
    // the view and gives it back to the user.
    display.monitorSwitch.givesWay =
        !display.monitorSwitch.monitors.modesEmulated && X11WindowManagerRunning(sdlDisplay);
    return true;
}

// The desktop's mode back while the user is elsewhere, by the same undo as at the end; the view
// is minimised, as programs that switch modes do.
void GiveWay() {
    StopFollowingMonitors();
    UndoSwitch();
    display.monitorSwitch.away = true;
    SDL_MinimizeWindow(display.window);
}

// A fresh switch by the rules of the first, after which the manager fits the view to the monitor
// again. Where it cannot be made (the mode or the monitor gone meanwhile, the record full) the
// view shows at the desktop's mode, scaled, until the next return tries again.
void TakeBack() {
    MonitorSwitch& m = display.monitorSwitch;
    m.away = false;
    void* sdlDisplay;
    unsigned long xWindow;
    OutputMode chosen;
    if (!SdlX11Window(display.window, &sdlDisplay, &xWindow) ||
        !ReadMonitors(m.width, m.height, m.rate, &chosen))
        return;
    const std::string asked = std::to_string(m.width) + "x" + std::to_string(m.height);
    if (SwitchPrimary(sdlDisplay, xWindow, chosen, asked))
        RefitX11Fullscreen(sdlDisplay, xWindow);
    else
        UndoSwitch();
}

bool FocusElsewhere() {
    void* sdlDisplay;
    unsigned long xWindow;
    return SdlX11Window(display.window, &sdlDisplay, &xWindow) &&
           X11FocusElsewhere(sdlDisplay, xWindow);
}

// Only a loss after the view had the focus counts, and only to another window, or a minimise:
// the focus passing to nobody, to the frame or to the manager's own windows while it still
// names the view active is the manager re-placing the view (around our switch, a restart).
void FollowFocus() {
    MonitorSwitch& m = display.monitorSwitch;
    if (!m.givesWay) return;
    const Uint32 flags = SDL_GetWindowFlags(display.window);
    const bool minimised = (flags & SDL_WINDOW_MINIMIZED) != 0;
    const bool focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0 && !minimised;
    if (m.away) {
        if (focused) TakeBack();
    } else if (focused) {
        m.hadFocus = true;
    } else if (m.hadFocus && (minimised || FocusElsewhere())) {
        GiveWay();
    }
}

// The size asked for, whatever the window got: a window of another size shows it scaled.
void StartGraphics(int width, int height, int refreshHz) {
    display.graphics = TGraphics{};
    display.graphics.width = width;
    display.graphics.height = height;
    display.graphics.refreshHz = refreshHz;
    display.driverSync = SDL_GL_SetSwapInterval(1) == 0;
    display.swapInterval = display.driverSync ? 1 : -1;
    display.graphics.makeCurrent = MakeCurrent;
    display.graphics.swap = Swap;
    display.graphics.native = display.window;
    SetGraphics(&display.graphics);
    StartWindowFit(display.window, width, height);
    FollowDriverSync();
}

} // namespace

bool OpenDisplay(int width, int height, int mode, int rate, int flags) {
    CloseDisplay();
    display.error.clear();
    const bool fullscreen = mode == kFullscreenMode;
    const bool fill = !fullscreen && width == 0 && height == 0;
    if (!fill && (width <= 0 || height <= 0))
        return Fail("no display of " + std::to_string(width) + "x" + std::to_string(height));
    if (!video.started)
        return Fail(video.error.empty() ? "SDL's video has not been started" : video.error);

    const std::string asked = std::to_string(width) + "x" + std::to_string(height);
    DesktopRect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    OutputMode chosen;
    DesktopRect workArea;
    if (!PlaceWindow(fullscreen, rate, &place, &chosen, &workArea))
        return Fail(fill ? "no work area to open a window on"
                         : "no display mode " + asked + " at " + std::to_string(rate) + " Hz");
    if (!CreateGLWindow(fullscreen, place, flags))
        return Fail(std::string("cannot open an OpenGL window: ") + SDL_GetError());
    display.monitorSwitch.width = width;
    display.monitorSwitch.height = height;
    display.monitorSwitch.rate = rate;
    if (fullscreen && !SwitchToFullscreen(chosen, asked)) {
        CloseWindow();
        UndoSwitch();
        return false;
    }
    if (!fullscreen) PlaceFrame(workArea, fill);
    if (fill) SDL_GetWindowSize(display.window, &width, &height);
    SetWindowIcon(display.window); // before the window manager takes the window over
    SDL_ShowWindow(display.window);
    SDL_GL_MakeCurrent(display.window, display.context);
    StartGraphics(width, height,
                  fullscreen && chosen.hertz > 0 ? int(std::lround(chosen.hertz)) : RefreshRate());
    if (eventHooks.opened) eventHooks.opened();
    return true;
}

const char* DisplayError() {
    return display.error.c_str();
}
bool DisplayOpen() {
    return display.window != nullptr;
}
SDL_Window* DisplayWindow() {
    return display.window;
}

void MakeDisplayCurrent() {
    if (display.window) MakeCurrent(&display.graphics);
}

void CloseDisplay() {
    if (!display.window) return;
    MakeDisplayCurrent();
    EndWindowFit();
    if (CurrentGraphics() == &display.graphics) SetGraphics(nullptr);
    StopFollowingMonitors();
    CloseWindow();
    UndoSwitch();
    display.monitorSwitch = {};
}

void SetDisplayEventHooks(DisplayEventHooks hooks) {
    eventHooks = hooks;
}

void AppTitle(const char* text) {
    display.title = text ? text : "";
    if (display.window) SDL_SetWindowTitle(display.window, display.title.c_str());
}

const char* AppTitle() {
    return display.title.c_str();
}
