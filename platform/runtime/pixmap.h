#pragma once

#include <vector>

// PNG files decoded into 8-bit RGBA pixmaps over libpng: every colour type, bit depth, palette,
// transparency and interlacing, up to kPixmapMaxSide a side. Ancillary chunks other than tRNS
// are skipped unread. No other formats and no writing; drawing a pixmap is the 2D module's
// (draw2d.h). The caller owns a returned pixmap and deletes it.

// An 8-bit RGBA image, rows top first.
struct TPixmap {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels; // width * height * 4
    unsigned glName = 0;               // texture in the context it was first drawn in
    void* glContext = nullptr;
    bool opaque = false; // every alpha 255, found at upload: drawn unblended
};

inline constexpr int kPixmapMaxSide = 8192;

// Decodes a PNG file (any colour type, bit depth, palette, transparency, interlacing).
// Returns nullptr when the file cannot be read or decoded or is larger than the limit.
TPixmap* LoadPixmap(const char* path);
TPixmap* LoadPixmapFromMemory(const unsigned char* data, unsigned long size);
