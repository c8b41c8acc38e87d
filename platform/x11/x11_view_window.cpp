// window_system.h on X11 for the 3D view's SDL window: its frame's place on the work area, its
// icon, its keys as the X server reports them, the current GLX context, and its frames scaled by
// the X server.

#include "window_system.h"

#include "desktop_x11.h"
#include "key_codes.h"
#include "program_icon.h"
#include "sdl_x11_window.h"
#include "x11_connection.h"
#include "x11_glx.h"
#include "x11_keys.h"
#include "x11_scaled_frames.h"
#include "x11_window_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>

// With a window manager the frame, not the window, is centred on the work area, or made to
// fill it: the window, placed at the area's corner, loses what the frame will take. SDL leaves
// the window's gravity at X's default, as that needs.
void PlaceWindowFrame(SDL_Window* window, const DesktopRect& workArea, bool fill) {
    void* sdlDisplay;
    unsigned long xWindow;
    if (workArea.width <= 0 || !SdlX11Window(window, &sdlDisplay, &xWindow)) return;
    const int screen = X11DefaultScreen(sdlDisplay);
    auto pause = [] { SDL_Delay(1); };
    if (!fill) {
        CentreFrameOn(sdlDisplay, screen, xWindow, workArea, pause);
        return;
    }
    FrameExtents e;
    if (!RequestFrameExtents(sdlDisplay, screen, xWindow, pause, &e)) return;
    const int width = workArea.width - e.left - e.right,
              height = workArea.height - e.top - e.bottom;
    if (width > 0 && height > 0) SDL_SetWindowSize(window, width, height);
}

// On X11 every size as _NET_WM_ICON; elsewhere SDL takes one image, and the largest looks best
// when scaled.
void SetNativeWindowIcon(SDL_Window* window) {
    if (!window) return;
    void* xDisplay;
    unsigned long xWindow;
    if (SdlX11Window(window, &xDisplay, &xWindow)) {
        SetX11WindowIcon(xDisplay, xWindow);
        return;
    }
    std::unique_ptr<TPixmap> image = IconImage(IconImageCount() - 1);
    if (!image) return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image->pixels.data(), image->width, image->height, 32,
                                           image->width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void* CurrentGLContext() {
    return CurrentGLXContext();
}

bool CanScaleFrames(SDL_Window* window) {
    void* xDisplay;
    unsigned long xWindow;
    return SdlX11Window(window, &xDisplay, &xWindow) && X11CanScaleFrames(xDisplay, xWindow);
}

bool StartScaledFrames(SDL_Window* window, int frameWidth, int frameHeight) {
    void* xDisplay;
    unsigned long xWindow;
    return SdlX11Window(window, &xDisplay, &xWindow) &&
           StartX11ScaledFrames(xDisplay, xWindow, frameWidth, frameHeight);
}

void EndScaledFrames() {
    EndX11ScaledFrames();
}

bool ScaledFramesShared() {
    return X11ScaledFramesTransfer() == X11FrameTransfer::kShared;
}

unsigned char* ScaledFramePixels(int* rowPixels) {
    return X11FramePixels(rowPixels);
}

void FitScaledFrames(int windowWidth, int windowHeight, int x, int y, int width, int height) {
    FitX11Frames(windowWidth, windowHeight, x, y, width, height);
}

void HandOverScaledFrame() {
    HandOverX11Frame();
}

void ShowScaledFrame() {
    ShowX11Frame();
}

// Keys are read from X rather than from SDL's key events. SDL's scancodes tell the place, and its
// symbols follow the layout only for characters and for the keysyms SDL knows: with Caps Lock
// and Escape swapped, SDL 2.26 reports both keys as Escape.
bool ReadNativeKey(const SDL_SysWMmsg& message, NativeKey* key) {
    X11Key x;
    if (message.subsystem != SDL_SYSWM_X11 || !ReadX11Key(&message.msg.x11.event, &x)) return false;
    const KeyReport report = {KeysymCode(x.keysym), KeysymIsCharacter(x.keysym),
                              UsCodeAtKeycode(x.keycode)};
    const int code = VirtualKey(report);
    if (!code) return false;
    *key = {code, x.down};
    return true;
}
