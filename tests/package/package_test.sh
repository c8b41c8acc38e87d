#!/bin/bash
# Builds the Debian package from a built tree, checks its control fields and its files against
# the layout `cmake --install` makes, unpacks it into a scratch root and starts the program from
# there, as the desktop entry's Exec line does, on an X server of our own.
#   package_test.sh BUILD_DIR PACKAGE_CHECK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
check=$2

tmp=$(mktemp -d /tmp/gd-package.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    exit 1
fi
debs=("$tmp"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "cpack made no single .deb" >&2
    exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Control fields: the runtime libraries by their Debian package names, never a -dev package.
[ "$(dpkg-deb -f "$deb" Package)" = gravity-demo ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g')
for needed in libc6 libstdc++6 libsdl2-2.0-0 libfltk1.3 libfltk-gl1.3 libpng16-16 libgl1 libx11-6; do
    grep -qx "$needed" <<<"$names" || fail "Depends lacks $needed"
done
grep -- '-dev$' <<<"$names" && fail "Depends names a development package"

# Files: exactly the install layout, the launcher a relative link to the executable.
dpkg-deb -x "$deb" "$tmp/root"
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
listing() { (cd "$1" && find . ! -type d -printf '%p %y %l\n' | sed 's/ $//' | sort); }
expected="./bin/gravity-demo l ../lib/gravity-demo/gravity-demo
./lib/gravity-demo/gravity-demo f
./lib/gravity-demo/logo/logo.png f
./share/applications/gravity-demo.desktop f
./share/icons/hicolor/16x16/apps/gravity-demo.png f
./share/icons/hicolor/32x32/apps/gravity-demo.png f
./share/icons/hicolor/48x48/apps/gravity-demo.png f"
[ "$(listing "$tmp/root/usr")" = "$expected" ] ||
    fail "package files:"$'\n'"$(listing "$tmp/root/usr")"
[ "$(listing "$tmp/prefix")" = "$expected" ] ||
    fail "cmake --install files:"$'\n'"$(listing "$tmp/prefix")"
usr=$tmp/root/usr
[ -x "$usr/lib/gravity-demo/gravity-demo" ] || fail "the executable is not executable"
cmp -s "$usr/lib/gravity-demo/logo/logo.png" "$source_dir/logo/logo.png" || fail "logo differs"
for size in 16 32 48; do
    cmp -s "$usr/share/icons/hicolor/${size}x$size/apps/gravity-demo.png" \
        "$source_dir/icon/icon-$size.png" || fail "icon $size differs"
done

# The desktop entry: valid, and naming the launcher and the icon we install.
entry=$usr/share/applications/gravity-demo.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -e "$usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "no icon named $icon"
command=${exec_line%% *}
[ -e "$usr/bin/$command" ] || fail "Exec=$exec_line: no $command in bin/"

# Started through PATH from /, the program must find its logo beside the real executable.
"$source_dir/tests/xserver/run-with-x.sh" --wm -- \
    "$check" "$source_dir/logo/logo.png" /usr/bin/env PATH="$usr/bin:$PATH" "$command" ||
    fail "the installed program's dialog"

[ "$failures" -eq 0 ] || exit 1
echo "package checks passed"
