#pragma once

// The program's icon, from 16 to 128 pixels, compiled into the executable (icon/*.png), for the
// windows to show: nothing here loads files or keeps state.

#include "pixmap.h"

#include <cstddef>
#include <memory>

// Smallest first; an image that cannot be decoded is nullptr.
std::size_t IconImageCount();
std::unique_ptr<TPixmap> IconImage(std::size_t index);
