#include "x11_modes.h"

#include "x11_randr.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>

namespace {

// The bits a pixel of the screen's format takes in whole bytes: 32 for a depth of 24 stored in
// 32-bit pixels, 16 for a depth of 15 or 16.
int PixelBits(Display* display, int screen) {
    int bits = DefaultDepth(display, screen), count = 0;
    XPixmapFormatValues* formats = bits == 24 ? XListPixmapFormats(display, &count) : nullptr;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == 24) bits = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    return (bits + 7) / 8 * 8;
}

// Refresh rates in whole hertz, rounded to the nearest as SDL 2.26 rounds them; a 59.95 Hz mode
// counts as 60 Hz. Unlike SDL's, an interlaced or double-scanned mode's rate is its true one,
// the rate the switch finds it by.
int WholeHertz(const XRRModeInfo& info) {
    return int(std::round(ModeHertz(info)));
}

// The listed output's modes as SDL 2.26 reports those of its display 0, the one SDL opens the
// view on: each size and whole refresh rate once, widest first, then highest, then fastest, all
// at the screen's pixel format; sideways when the monitor is turned. Read with
// XRRGetScreenResourcesCurrent, which does not make the server probe the outputs again.
bool ReadOutputModes(Display* display, int pixelBits, X11ModeList& list) {
    if (!HasRandr(display, kCurrentResourcesMinor)) return false;
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources && resources->noutput == 0) {
        // A server that has not probed its outputs yet: this once, the probing request.
        XRRFreeScreenResources(resources);
        resources = XRRGetScreenResources(display, root);
    }
    if (!resources) return false;
    const ListedOutput listed = FindListedOutput(display, resources);
    XRRCrtcInfo* crtc = listed.crtc ? XRRGetCrtcInfo(display, resources, listed.crtc) : nullptr;
    const bool found = crtc != nullptr;
    if (found) {
        list.desktopWidth = int(crtc->width);
        list.desktopHeight = int(crtc->height);
        const bool sideways = (crtc->rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
        XRRFreeCrtcInfo(crtc);
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, listed.output);
        for (int m = 0; info && m < info->nmode; ++m) {
            const XRRModeInfo* mode = nullptr;
            for (int i = 0; i < resources->nmode && !mode; ++i)
                if (resources->modes[i].id == info->modes[m]) mode = &resources->modes[i];
            if (!mode) continue;
            const X11Mode entry{int(sideways ? mode->height : mode->width),
                                int(sideways ? mode->width : mode->height), pixelBits,
                                WholeHertz(*mode)};
            auto same = [&](const X11Mode& other) {
                return other.width == entry.width && other.height == entry.height &&
                       other.hertz == entry.hertz;
            };
            if (std::none_of(list.modes.begin(), list.modes.end(), same))
                list.modes.push_back(entry);
        }
        if (info) XRRFreeOutputInfo(info);
        std::sort(list.modes.begin(), list.modes.end(), [](const X11Mode& a, const X11Mode& b) {
            if (a.width != b.width) return a.width > b.width;
            if (a.height != b.height) return a.height > b.height;
            return a.hertz > b.hertz;
        });
    }
    XRRFreeScreenResources(resources);
    return found;
}

X11ModeList ReadModes(Display* display) {
    X11ModeList list;
    const int screen = DefaultScreen(display);
    const int pixelBits = PixelBits(display, screen);
    if (!ReadOutputModes(display, pixelBits, list)) {
        // Without XRandR's outputs, the screen as it is, at a rate nobody knows.
        list = {};
        list.desktopWidth = DisplayWidth(display, screen);
        list.desktopHeight = DisplayHeight(display, screen);
        list.modes.push_back({list.desktopWidth, list.desktopHeight, pixelBits, 0});
    }
    return list;
}

} // namespace

X11ModeList ReadX11Modes(void* xDisplay) {
    if (xDisplay) return ReadModes(static_cast<Display*>(xDisplay));
    Display* own = XOpenDisplay(nullptr);
    if (!own) return {};
    X11ModeList read = ReadModes(own);
    XCloseDisplay(own);
    return read;
}
