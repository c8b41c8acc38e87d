/*
 * Decodes one embedded icon image per call, so the caller owns a fresh pixmap each time; index
 * must be below the count.
 */
#include "program_icon.h"

#include "embedded_file.h"

// Smallest first (platform/runtime/CMakeLists.txt).
extern const EmbeddedFile kIconImages[];
extern const std::size_t kIconImagesCount;

std::size_t IconImageCount() {
    return kIconImagesCount;
}

std::unique_ptr<TPixmap> IconImage(std::size_t index) {
    const EmbeddedFile& file = kIconImages[index];
    return std::unique_ptr<TPixmap>(LoadPixmapFromMemory(file.data, file.size));
}
