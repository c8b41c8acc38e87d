#!/bin/bash
# Builds the part of the program that needs no display (the simulation, the platform's headless
# libraries, their tests) for 64-bit Windows with mingw-w64, and runs gd_headless_tests under
# Wine with no display. A check that the core stays portable, not a Windows build of the program.
# Usage: tools/windows_check.sh [build folder, build-windows by default]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build-windows}")
toolchain=$root/tools/mingw-w64.cmake
jobs=${JOBS:-$(nproc)}

# GoogleTest from Debian's sources, built with the same compiler.
cmake -S /usr/src/googletest -B "$dir/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$dir/googletest/installed"
cmake --build "$dir/googletest" -j "$jobs" --target install

cmake -S "$root" -B "$dir/tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGD_HEADLESS_ONLY=ON -DBUILD_TESTING=ON \
    -DGTest_DIR="$dir/googletest/installed/lib/cmake/GTest"
cmake --build "$dir/tree" -j "$jobs" --target gd_headless_tests

# A Wine of its own in the build folder, without a display: the tests open no window.
export WINEPREFIX=$dir/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wineboot --init >/dev/null 2>&1 || true
wine "$dir/tree/tests/gd_headless_tests.exe"
wineserver --wait || true
