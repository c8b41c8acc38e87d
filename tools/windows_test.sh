#!/bin/bash
# Runs the Windows build of the program, made by tools/windows_build.sh, under Wine in a fresh
# prefix in the build folder, on a private Xorg with the dummy driver and openbox: the dialog,
# the list against XRandR's modes, the ends, the view windowed and fullscreen and the mode given
# back, driven by real input and checked by real pixels (tests/windows/wine_tests.py). A step
# of tools/test.sh, which installs the X servers, the window manager and xdotool.
# Usage: tools/windows_test.sh [build folder, build-windows-release by default] [test names...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build-windows-release}")
shift || true

export WINEPREFIX=$dir/wine-tests WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
DISPLAY='' wineboot --init >/dev/null 2>&1 || true
DISPLAY='' wineserver --wait || true
# Screenshots of failed picture checks land in the build folder.
mkdir -p "$dir/wine-test-results"
cd "$dir/wine-test-results"
# The prefix's server ends before the X server does.
"$root/tests/xserver/run-with-x.sh" --xorg --wm -- \
    bash -c 'python3 "$0" "$@"; status=$?; wineserver -k; wineserver --wait; exit $status' \
    "$root/tests/windows/wine_tests.py" "$dir" "$@"
