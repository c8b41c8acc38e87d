#!/bin/bash
# Builds the program for 64-bit Windows with mingw-w64: zlib, libpng and SDL2 from Debian's
# source packages, as static libraries, once, into a cache that later runs reuse; then the tree
# against them: gravity-demo.exe, which imports only Windows' own DLLs, and the programs that the
# Wine tests run (tests/windows/); last the folder a user runs, gravity-demo/: the executable
# without its debug information and the logo folder beside it.
# Usage: tools/windows_build.sh [build folder, build-windows-release by default]
# GD_WINDOWS_CACHE names the libraries' cache (default: deps/ in the build folder). The sources
# come through an apt source list and state of the cache's own, made from the machine's Debian
# mirrors as deb-src entries, so the machine's apt configuration is left as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
dir=$(realpath -m "${1:-$root/build-windows-release}")
cache=$(realpath -m "${GD_WINDOWS_CACHE:-$dir/deps}")
prefix=$cache/prefix
toolchain=$root/tools/mingw-w64.cmake
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32

timings=()
# Runs a step and tells how long it took: step NAME command [args...]
step() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    timings+=("$(printf '%-10s %4d s' "$name" $((SECONDS - start)))")
    echo "windows_build: $name took $((SECONDS - start)) s"
}

# The Debian source packages, each extracted (patched) into src/NAME/.
packages=(zlib libpng1.6 libsdl2)
apt_options=(-o Dir::Etc::SourceList="$cache/apt/sources.list"
             -o Dir::Etc::SourceParts="$cache/apt/sources.list.d"
             -o Dir::State="$cache/apt/state" -o Dir::Cache="$cache/apt/cache")
# apt's download user cannot enter folders that are not its own; the files are ours anyway.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)
fetch_sources() {
    local missing=() p
    for p in "${packages[@]}"; do
        [ -e "$cache/src/$p/.fetched" ] || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && { echo "windows_build: sources cached"; return 0; }
    mkdir -p "$cache/apt/sources.list.d" "$cache/apt/state/lists/partial" \
        "$cache/apt/cache/archives/partial"
    # The machine's own Debian mirrors and suites, as source entries: Debian 12 names them in
    # debian.sources, or in sources.list when installed from its installer.
    local list=/etc/apt/sources.list parts=/etc/apt/sources.list.d/debian.sources
    { [ -f $list ] && sed -n 's/^deb \(.*\)/deb-src \1/p' $list; true; } >"$cache/apt/sources.list"
    rm -f "$cache/apt/sources.list.d/"*
    if [ -f $parts ]; then
        sed 's/^Types:.*/Types: deb-src/' $parts >"$cache/apt/sources.list.d/debian.sources"
    fi
    apt-get "${apt_options[@]}" update
    for p in "${missing[@]}"; do
        rm -rf "$cache/src/$p"
        mkdir -p "$cache/src/$p"
        (cd "$cache/src/$p" && apt-get "${apt_options[@]}" source "$p")
        touch "$cache/src/$p/.fetched"
    done
}
# The folder a package's source was extracted to.
source_of() {
    find "$cache/src/$1" -mindepth 1 -maxdepth 1 -type d
}

# Each library is built once; its stamp names the Debian version built.
built() { [ -e "$cache/stamps/$1" ]; }
stamp() {
    mkdir -p "$cache/stamps"
    local dsc=("$cache/src/$1"/*.dsc)
    basename "${dsc[0]}" .dsc >"$cache/stamps/$1"
}

# zlib's CMake build needs a file that Debian's tarball drops; its configure script does not.
build_zlib() {
    local build=$cache/build/zlib
    rm -rf "$build"
    mkdir -p "$build"
    (cd "$build" &&
        CHOST=$host CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib \
            "$(source_of zlib)/configure" --static --prefix="$prefix" &&
        make -j "$jobs" libz.a && make install)
    stamp zlib
}

build_libpng() {
    local build=$cache/build/libpng
    rm -rf "$build"
    cmake -S "$(source_of libpng1.6)" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DGD_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
    cmake --build "$build" -j "$jobs" --target install
    stamp libpng1.6
}

# Only what the program uses: video with OpenGL, events, timers and threads.
build_sdl2() {
    local build=$cache/build/sdl2
    rm -rf "$build"
    cmake -S "$(source_of libsdl2)" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_CCACHE=OFF \
        -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
        -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_RENDER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
        -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF -DSDL_DIRECTX=OFF -DSDL_XINPUT=OFF -DSDL_WASAPI=OFF \
        -DSDL_RENDER_D3D=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF
    cmake --build "$build" -j "$jobs" --target install
    stamp libsdl2
}

build_library() { # stamp name, build function
    if built "$1"; then
        echo "windows_build: $1 $(cat "$cache/stamps/$1") cached"
    else
        "$2"
    fi
}

build_tree() {
    cmake -S "$root" -B "$dir/tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGD_HEADLESS_ONLY=OFF -DBUILD_TESTING=OFF \
        -DGD_WINDOWS_DEPS="$prefix"
    cmake --build "$dir/tree" -j "$jobs"
}

# Every DLL the Windows executables import must be one of Windows' own.
executables=("$dir/tree/app/gravity-demo.exe" "$dir/tree/tests/windows/gd_sdl_probe.exe"
             "$dir/tree/tests/windows/gd_list_controls.exe"
             "$dir/tree/tests/windows/gd_console_run.exe"
             "$dir/tree/tests/windows/gd_clock_check.exe")
windows_dlls='^(kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|version|advapi32|setupapi|shell32|opengl32|msvcrt)\.dll$'
check_imports() {
    local exe dll bad=0
    for exe in "${executables[@]}"; do
        while read -r dll; do
            grep -qiE "$windows_dlls" <<<"$dll" || {
                echo "windows_build: ${exe##*/} imports $dll, not one of Windows' own" >&2
                bad=1
            }
        done < <($host-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
    done
    return $bad
}

step packages install_missing "${windows_packages[@]}"
step sources fetch_sources
step zlib build_library zlib build_zlib
step libpng build_library libpng1.6 build_libpng
step SDL2 build_library libsdl2 build_sdl2
step tree build_tree
step imports check_imports
step package "$root/tools/windows_package.sh" "$dir"
echo "windows_build: the steps' times:"
printf '  %s\n' "${timings[@]}"
