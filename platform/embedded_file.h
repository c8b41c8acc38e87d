#pragma once

#include <cstddef>

// A file compiled into the executable (see tools/embed_files.cmake).
struct EmbeddedFile {
    const unsigned char* data;
    std::size_t size;
};
