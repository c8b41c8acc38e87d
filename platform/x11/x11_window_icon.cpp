#include "x11_window_icon.h"

#include "program_icon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

// Xlib passes 32-bit property items as longs.
using Card = unsigned long;

} // namespace

// _NET_WM_ICON holds every size at once: width, height, then ARGB pixels, one per long.
bool SetX11WindowIcon(void* xDisplay, unsigned long window) {
    Display* display = static_cast<Display*>(xDisplay);
    std::vector<Card> data;
    for (std::size_t i = 0; i < IconImageCount(); ++i) {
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
