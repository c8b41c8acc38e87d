#pragma once

#include <vector>

// The display's modes and the desktop's size: the primary monitor's, read once through XRandR
// (x11_modes.h) on the GUI toolkit's connection, or one of its own when the toolkit has none,
// and kept, in the order and with the whole refresh rates SDL gives that monitor. It starts no
// SDL video. Tests may steer both through the override below. Switching modes is the display's
// (display_window.h).

struct TGraphicsMode {
    int width, height, depth, hertz;
};

// The modes in the order the system reports them, 16 bits per pixel or more, at most 1024; and
// the desktop's full size.
int CountGraphicsModes();
TGraphicsMode GetGraphicsMode(int index);
void DesktopSize(int& width, int& height);

// For tests: they steer what the system reports (an empty list is a display without modes);
// ResetPlatform returns to the real display.
void OverrideGraphicsModes(const std::vector<TGraphicsMode>& modes, int desktopWidth,
                           int desktopHeight);

// The platform's start-up hands the GUI toolkit's X connection (the Xlib Display*, as void*)
// over as soon as it has opened, so that the modes are read there and not on a connection of
// their own.
void ReadModesThrough(void* connection);
