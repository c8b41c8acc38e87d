#pragma once

#include <cstddef>

// A file compiled into the executable by tools/embed_files.cmake, as bytes: the window icon's
// images. Nothing here reads files at run time.
struct EmbeddedFile {
    const unsigned char* data;
    std::size_t size;
};
