#!/bin/bash
# Remakes docs/screenshots/dialog.png and view.png: the program driven as a user would, on an X
# server of its own (Xorg with the dummy driver, 1920x1080), never on the desktop's display.
#   tools/screenshots.sh [BUILD_DIR]     (default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
source "$root/tools/packages.sh"

install_missing "${run_packages[@]}" "${test_packages[@]}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$build" -j "$(nproc)" --target gravity-demo gd_screenshots
mkdir -p "$root/docs/screenshots"
"$root/tests/xserver/run-with-x.sh" --xorg --wm -- \
    "$build/tests/gd_screenshots" "$build/app/gravity-demo" "$root/docs/screenshots"
