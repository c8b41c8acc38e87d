/*
 * Gives a window its icon by one of two paths: with X11 handles the X11 code does it alone,
 * otherwise SDL gets a single image.
 */
#include "window_icon.h"

#include "program_icon.h"
#include "sdl_x11_window.h"
#include "x11_window_icon.h"

#include <SDL.h>

void SetWindowIcon(SDL_Window* window) {
    if (!window) return;
    void* xDisplay;
    unsigned long xWindow;
    if (SdlX11Window(window, &xDisplay, &xWindow)) {
        SetX11WindowIcon(xDisplay, xWindow);
        return;
    }
    // Elsewhere SDL takes one image; the largest looks best when scaled.
    std::unique_ptr<TPixmap> image = IconImage(IconImageCount() - 1);
    if (!image) return;
    // The surface borrows the image's pixels, so image must outlive it; SDL keeps its own copy of
    // the icon.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image->pixels.data(), image->width, image->height, 32,
                                           image->width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
