/*
 * Sets the window's icon by one of two ways, chosen by the video subsystem SDL reports.
 */
#include "window_icon.h"

#include "program_icon.h"
#include "x11_window_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>

void SetWindowIcon(SDL_Window* window) {
    if (!window) return;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills info in, and the query fails without it.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        SetX11WindowIcon(info.info.x11.display, info.info.x11.window);
        return;
    }
    // Elsewhere SDL takes one image; the largest looks best when scaled.
    std::unique_ptr<TPixmap> image = IconImage(IconImageCount() - 1);
    if (!image) return;
    // The surface borrows image's pixels, so image must outlive it; SDL_SetWindowIcon keeps a copy
    // of its own.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image->pixels.data(), image->width, image->height, 32,
                                           image->width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
