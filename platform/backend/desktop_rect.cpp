/*
 * Centres a rectangle by halving each axis's spare room.
 */
#include "desktop_rect.h"

#include <algorithm>

DesktopPoint CentreOn(const DesktopRect& area, int width, int height) {
    // Spare 5 leaves 2 before, 3 after.
    return {area.x + std::max(0, (area.width - width) / 2),
            area.y + std::max(0, (area.height - height) / 2)};
}
