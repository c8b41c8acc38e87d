#include "pixmap.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

std::uint32_t ReadBigEndian(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void WriteBigEndian(std::uint8_t* p, std::uint32_t value) {
    p[0] = std::uint8_t(value >> 24);
    p[1] = std::uint8_t(value >> 16);
    p[2] = std::uint8_t(value >> 8);
    p[3] = std::uint8_t(value);
}

// Gives every whole chunk (length, type, data, CRC) after the signature its right CRC.
void FixChunkCrcs(std::uint8_t* data, std::size_t size) {
    std::size_t at = 8;
    while (at + 12 <= size) {
        const std::uint32_t length = ReadBigEndian(data + at);
        if (length > size - at - 12) return;
        const uLong crc = crc32(0, data + at + 4, uInt(length) + 4);
        WriteBigEndian(data + at + 8 + length, std::uint32_t(crc));
        at += 12 + length;
    }
}

} // namespace

// libpng turns a chunk with a wrong CRC down before it looks at its contents, and nearly every
// mutation breaks one; libpng and zlib are system libraries without coverage feedback, so the
// fuzzer would never learn to get past that check. Most mutants therefore get their CRCs fixed
// and reach the decoding itself; one in eight keeps them broken for the CRC path.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 8 != 0) FixChunkCrcs(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TPixmap* pixmap = LoadPixmapFromMemory(data, size);
    if (pixmap) {
        // Touch every pixel, so a short buffer shows up as an overflow.
        if (pixmap->width <= 0 || pixmap->height <= 0 || pixmap->width > kPixmapMaxSide ||
            pixmap->height > kPixmapMaxSide ||
            pixmap->pixels.size() != std::size_t(pixmap->width) * pixmap->height * 4)
            __builtin_trap();
        volatile unsigned sum = 0;
        for (unsigned char byte : pixmap->pixels)
            sum = sum + byte;
    }
    delete pixmap;
    return 0;
}
