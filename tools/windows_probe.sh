#!/bin/bash
# Runs gd_sdl_probe, built by tools/windows_build.sh, under Wine in a fresh prefix in the build
# folder, on a private Xorg with the dummy driver and openbox: the Windows libraries open a
# window with an OpenGL context, read the logo and list the display's modes. A step of
# tools/test.sh, which installs the X servers and the window manager.
# Usage: tools/windows_probe.sh [build folder, build-windows-release by default]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build-windows-release}")
probe=$dir/tree/tests/windows/gd_sdl_probe.exe

export WINEPREFIX=$dir/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
DISPLAY='' wineboot --init >/dev/null 2>&1 || true
DISPLAY='' wineserver --wait || true
# The prefix's server ends before the X server does.
"$root/tests/xserver/run-with-x.sh" --xorg --wm -- \
    bash -c 'wine "$1" "$2"; status=$?; wineserver --wait; exit $status' probe \
    "$probe" "$root/logo/logo.png"
