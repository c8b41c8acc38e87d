#pragma once

#include <vector>

// The primary monitor's modes as XRandR lists them, in the order and with the whole refresh
// rates SDL 2.26 gives its display 0, the one SDL opens the view on: each size and whole rate
// once, widest first, then highest, then fastest, all at the screen's pixel format; sideways when
// the monitor is turned. Where SDL rates an interlaced or double-scanned mode by its frames, this
// counts its fields, as XRandR and the switch do. The display's mode list (graphics_modes.h)
// keeps what this reads.

struct X11Mode {
    int width, height, depth, hertz; // depth: bits a pixel takes; hertz 0 when nobody says
};

struct X11ModeList {
    std::vector<X11Mode> modes;
    int desktopWidth = 0, desktopHeight = 0; // the monitor's size as it is shown
};

// Read on the connection given (the Xlib Display* the toolkit hands over, as void*), or on one
// of its own when that is nullptr. Without XRandR's outputs, the screen's size at 0 Hz; without a
// server, no modes.
X11ModeList ReadX11Modes(void* xDisplay);
