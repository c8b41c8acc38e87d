#include "display_window.h"

#include "graphics_target.h"
#include "opengl.h"
#include "platform_reset.h"
#include "window_fit.h"
#include "window_system.h"

#include <SDL.h>

#include <string>

namespace {

struct DisplayWindowState {
    std::string title;
    std::string error;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    TGraphics graphics;      // the display as the current target
    bool driverSync = false; // the driver took the swap interval
    int swapInterval = -1;   // as last set in the driver; -1 unknown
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

void MakeCurrent(TGraphics*) {
    // SDL skips the call while it believes its context current, but the dialog's canvas
    // (the window system's) may have made its own current since.
    if (CurrentGLContext() != display.context) SDL_GL_MakeCurrent(display.window, nullptr);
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
    // Before fullscreen follows the focus, which reads the window's flags that the events update.
    if (eventHooks.frameShown) eventHooks.frameShown();
    FollowFullscreen(display.window);
    FollowWindowFit();
    FollowDriverSync();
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

bool StartVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the ending signals are ours
    PrepareSdlVideo();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        video.error = VideoStartError(SDL_GetError());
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

// Where the window opens and its size (*window starts as width x height): fullscreen where the
// window system plans it, with the mode's rate in *hertz; a window centred on the work area,
// which *workArea gets, or as large as the area, to be shrunk by its frame, for a window of no
// size.
bool PlaceWindow(bool fullscreen, int rate, DesktopRect* window, int* hertz,
                 DesktopRect* workArea) {
    if (fullscreen)
        return PlanFullscreen(window->width, window->height, rate, window, hertz, &display.error);
    *workArea = PrimaryWorkArea();
    if (window->width == 0) {
        if (workArea->width <= 0) return Fail("no work area to open a window on");
        *window = *workArea;
    } else if (workArea->width > 0) {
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

    DesktopRect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    int hertz = 0;
    DesktopRect workArea;
    if (!PlaceWindow(fullscreen, rate, &place, &hertz, &workArea)) return false;
    if (!CreateGLWindow(fullscreen, place, flags))
        return Fail(std::string("cannot open an OpenGL window: ") + SDL_GetError());
    if (fullscreen && !EnterFullscreen(display.window, &display.error)) {
        CloseWindow();
        LeaveFullscreen();
        return false;
    }
    if (!fullscreen) PlaceWindowFrame(display.window, workArea, fill);
    if (fill) SDL_GetWindowSize(display.window, &width, &height);
    SetNativeWindowIcon(display.window); // before the window manager takes the window over
    SDL_ShowWindow(display.window);
    SDL_GL_MakeCurrent(display.window, display.context);
    StartGraphics(width, height, hertz > 0 ? hertz : RefreshRate());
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
    CloseWindow();
    LeaveFullscreen();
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
