# The Windows build's libraries, built static from Debian's sources by tools/windows_build.sh into
# the prefix GD_WINDOWS_DEPS (include/, lib/, lib/cmake/SDL2/), which tools/mingw-w64.cmake
# searches first: SDL2::SDL2-static and SDL2::SDL2main, PNG::PNG and ZLIB::ZLIB.
find_package(SDL2 CONFIG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
