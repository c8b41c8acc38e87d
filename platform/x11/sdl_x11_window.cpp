/*
 * Gets the native X11 handles behind a window from SDL.
 */
#include "sdl_x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

bool SdlX11Window(SDL_Window* window, void** xDisplay, unsigned long* xWindow) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the version is filled in first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *xDisplay = info.info.x11.display;
    *xWindow = info.info.x11.window;
    return true;
}
