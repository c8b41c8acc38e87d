# Run as cmake -DSOURCE_DIR=<tree> -P native_headers.cmake: fails, naming each file, where a
# source outside the platforms' own folders (platform/x11, platform/win32) includes a window
# system's headers (Xlib and its extensions, GLX, FLTK, SDL's window-manager structures,
# windows.h). The system's include folders hold those, so no include path can keep them out.
set(pattern "#[ \t]*include[ \t]*[<\"](X11/|FL/|GL/glx|SDL_syswm|windows\\.h|wingdi\\.h)")
file(GLOB_RECURSE sources LIST_DIRECTORIES false
     ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/app/*.cpp
     ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/dialog/*.cpp ${SOURCE_DIR}/dialog/*.h
     ${SOURCE_DIR}/sim/*.cpp ${SOURCE_DIR}/sim/*.h)
set(found "")
foreach(source IN LISTS sources)
    if(source MATCHES "/platform/(x11|win32)/")
        continue()
    endif()
    file(STRINGS ${source} lines REGEX "${pattern}")
    if(lines)
        string(APPEND found "  ${source}: ${lines}\n")
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "a window system's headers outside platform/x11 and platform/win32:\n${found}")
endif()
