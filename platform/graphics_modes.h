#pragma once

#include <vector>

struct TGraphicsMode {
    int width, height, depth, hertz;
};

// The display's modes in the order the system reports them, 16 bits per pixel or more, at
// most 1024; and the desktop's full size.
int CountGraphicsModes();
TGraphicsMode GetGraphicsMode(int index);
void DesktopSize(int& width, int& height);

// Tests steer what the system reports (an empty list is a display without modes); clearing
// the override returns to the real display.
void OverrideGraphicsModes(const std::vector<TGraphicsMode>& modes, int desktopWidth,
                           int desktopHeight);
void ClearGraphicsModesOverride();
