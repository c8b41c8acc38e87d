#include "pixmap.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <sys/stat.h>

namespace {

// Deflate cannot pack more than about 1032 bytes into one, so a file far smaller than the
// image it declares is broken and is turned down before the pixels are allocated.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
constexpr std::uint64_t kHeaderSlack = 4096;

struct MemorySource {
    const unsigned char* data;
    std::uint64_t size, offset;
};

// Everything the error path must free. It lives on the heap so that its contents are
// well-defined after libpng long-jumps back.
struct Decode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    TPixmap* pixmap = nullptr;
    png_bytep* rows = nullptr;
    std::uint64_t sourceSize = 0;

    ~Decode() {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        delete[] rows;
        delete pixmap;
    }
};

[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) png_error(png, "truncated");
    for (png_size_t i = 0; i < length; ++i)
        out[i] = source->data[source->offset + i];
    source->offset += length;
}

void ReadFromFile(png_structp png, png_bytep out, png_size_t length) {
    auto* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (std::fread(out, 1, length, file) != length) png_error(png, "truncated");
}

// Runs with libpng's error jump set by the caller; fills d->pixmap or long-jumps.
void ReadImage(Decode* d) {
    png_structp png = d->png;
    png_infop info = d->info;
    png_set_user_limits(png, kPixmapMaxSide, kPixmapMaxSide);
    // libpng reads an ancillary chunk whole into memory of its declared length, up to 2 GB for
    // a few bytes of file (a size limit only makes it warn). The pixels need none of them but
    // tRNS, so all the others are skipped unread.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > kPixmapMaxSide || height > kPixmapMaxSide)
        png_error(png, "size");
    std::uint64_t storedRow =
        (std::uint64_t(width) * png_get_channels(png, info) * png_get_bit_depth(png, info) + 7) /
            8 +
        1;
    if (storedRow * height > d->sourceSize * kMaxDeflateRatio + kHeaderSlack)
        png_error(png, "too little data");

    png_set_expand(png); // palette to RGB, gray below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4) png_error(png, "layout");

    bool allocated = true;
    try {
        d->pixmap = new TPixmap;
        d->pixmap->pixels.resize(std::size_t(width) * height * 4);
        d->rows = new png_bytep[height];
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) png_error(png, "memory");
    d->pixmap->width = int(width);
    d->pixmap->height = int(height);
    for (png_uint_32 y = 0; y < height; ++y)
        d->rows[y] = d->pixmap->pixels.data() + std::size_t(y) * width * 4;
    png_read_image(png, d->rows);
    // The trailing chunks are not read: the pixels are complete, and a missing IEND is no
    // reason to show nothing.
}

TPixmap* DecodePng(png_rw_ptr read, void* io, std::uint64_t sourceSize) {
    Decode* d = new (std::nothrow) Decode;
    if (!d) return nullptr;
    d->sourceSize = sourceSize;
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (d->png) d->info = png_create_info_struct(d->png);
    if (!d->info) {
        delete d;
        return nullptr;
    }
    png_set_read_fn(d->png, io, read);
    if (setjmp(png_jmpbuf(d->png)) != 0) {
        delete d;
        return nullptr;
    }
    ReadImage(d);
    TPixmap* pixmap = d->pixmap;
    d->pixmap = nullptr;
    delete d;
    return pixmap;
}

} // namespace

TPixmap* LoadPixmap(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    struct stat info;
    TPixmap* pixmap = nullptr;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode))
        pixmap = DecodePng(ReadFromFile, file, std::uint64_t(info.st_size));
    std::fclose(file);
    return pixmap;
}

TPixmap* LoadPixmapFromMemory(const unsigned char* data, unsigned long size) {
    if (!data) return nullptr;
    MemorySource source = {data, size, 0};
    return DecodePng(ReadFromMemory, &source, size);
}
