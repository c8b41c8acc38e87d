#!/bin/bash
# Installs what the tests need, builds everything in build/ and runs the whole test suite. The
# tests start X servers of their own; they never use the desktop's display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"

install_missing "${run_packages[@]}" "${test_packages[@]}"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$root/build" -j "$(nproc)"
cd "$root/build"
ctest --output-on-failure
