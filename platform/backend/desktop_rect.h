#pragma once

// Rectangles on the desktop and where a window goes to be centred on one. Plain arithmetic in
// root-window pixels: it reads nothing from the X server and places no window.

struct DesktopRect {
    int x = 0, y = 0, width = 0, height = 0; // root-window pixels
};

// Where a width x height rectangle goes to be centred on the area. Along an axis where it is
// larger than the area it starts at the area's edge instead, so that a frame's title bar stays
// on the area.
struct DesktopPoint {
    int x = 0, y = 0;
};
DesktopPoint CentreOn(const DesktopRect& area, int width, int height);
