#include "window_icon.h"

#include "embedded_file.h"
#include "pixmap.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

// Smallest first (platform/display/CMakeLists.txt).
extern const EmbeddedFile kIconImages[];
extern const std::size_t kIconImagesCount;

namespace {

// Xlib passes 32-bit property items as longs.
using Card = unsigned long;

std::unique_ptr<TPixmap> IconImage(std::size_t index) {
    const EmbeddedFile& file = kIconImages[index];
    return std::unique_ptr<TPixmap>(LoadPixmapFromMemory(file.data, file.size));
}

} // namespace

// _NET_WM_ICON holds every size at once: width, height, then ARGB pixels, one per long.
bool SetX11WindowIcon(Display* display, unsigned long window) {
    std::vector<Card> data;
    for (std::size_t i = 0; i < kIconImagesCount; ++i) {
        std::unique_ptr<TPixmap> image = IconImage(i);
        if (!image) continue;
        data.push_back(Card(image->width));
        data.push_back(Card(image->height));
        const unsigned char* p = image->pixels.data();
        for (int n = 0; n < image->width * image->height; ++n, p += 4)
            data.push_back(Card(p[3]) << 24 | Card(p[0]) << 16 | Card(p[1]) << 8 | p[2]);
    }
    if (data.empty()) return false;
    Atom netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, window, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
    XFlush(display);
    return true;
}

void SetWindowIcon(SDL_Window* window) {
    if (!window) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        SetX11WindowIcon(info.info.x11.display, info.info.x11.window);
        return;
    }
    // Elsewhere SDL takes one image; the largest looks best when scaled.
    std::unique_ptr<TPixmap> image = IconImage(kIconImagesCount - 1);
    if (!image) return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image->pixels.data(), image->width, image->height, 32,
                                           image->width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
