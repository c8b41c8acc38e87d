#pragma once

#include <vector>

// The display's modes and the desktop's size: the primary monitor's, read once from the window
// system (ReadPrimaryModes, on its connection, or one of its own before it has one) and kept, in
// the order and with the whole refresh rates SDL gives that monitor. It starts no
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
