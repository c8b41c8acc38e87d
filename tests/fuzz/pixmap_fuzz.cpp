#include "pixmap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TPixmap* pixmap = LoadPixmapFromMemory(data, size);
    if (pixmap) {
        // Touch every pixel, so a short buffer shows up as an overflow.
        if (pixmap->pixels.size() != std::size_t(pixmap->width) * pixmap->height * 4)
            __builtin_trap();
        volatile unsigned sum = 0;
        for (unsigned char byte : pixmap->pixels) sum = sum + byte;
    }
    delete pixmap;
    return 0;
}
