# Cross-compiling for 64-bit Windows with Debian's mingw-w64, in its posix thread model
# (std::thread and std::mutex need it). tools/windows_check.sh and tools/windows_build.sh use it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The programs run under Wine without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# GD_WINDOWS_DEPS, the prefix that tools/windows_build.sh installs the Windows libraries into, is
# searched before the compiler's own root.
if(GD_WINDOWS_DEPS)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${GD_WINDOWS_DEPS})
endif()
