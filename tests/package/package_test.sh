#!/bin/bash
# Builds the Debian package from a built tree, checks its control fields and its files against
# the layout `cmake --install` makes, runs lintian and the validators of its desktop entry,
# AppStream metadata, manual page and copyright file, unpacks it into a scratch root and starts
# the program from there, as the desktop entry's Exec line does, on an X server of our own.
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
for needed in libc6 libstdc++6 libsdl2-2.0-0 libfltk1.3 libpng16-16 libgl1 libx11-6 libxrandr2; do
    grep -qx "$needed" <<<"$names" || fail "Depends lacks $needed"
done
grep -- '-dev$' <<<"$names" && fail "Depends names a development package"

# Files: exactly the install layout, the launcher a relative link to the executable.
dpkg-deb -x "$deb" "$tmp/root"
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
listing() { (cd "$1" && find . ! -type d -printf '%p %y %l\n' | sed 's/ $//' | sort); }
expected="./bin/gravity-demo l ../lib/gravity-demo/gravity-demo
./lib/gravity-demo/gravity-demo f
./lib/gravity-demo/gravity-watch f
./lib/gravity-demo/logo/logo.png f
./share/applications/org.example.gravity_demo.desktop f
./share/doc/gravity-demo/changelog.gz f
./share/doc/gravity-demo/copyright f
./share/icons/hicolor/16x16/apps/gravity-demo.png f
./share/icons/hicolor/32x32/apps/gravity-demo.png f
./share/icons/hicolor/48x48/apps/gravity-demo.png f
./share/man/man6/gravity-demo.6.gz f
./share/metainfo/org.example.gravity_demo.metainfo.xml f"
[ "$(listing "$tmp/root/usr")" = "$expected" ] ||
    fail "package files:"$'\n'"$(listing "$tmp/root/usr")"
[ "$(listing "$tmp/prefix")" = "$expected" ] ||
    fail "cmake --install files:"$'\n'"$(listing "$tmp/prefix")"
usr=$tmp/root/usr
for program in gravity-demo gravity-watch; do
    [ -x "$usr/lib/gravity-demo/$program" ] || fail "$program is not executable"
done
cmp -s "$usr/lib/gravity-demo/logo/logo.png" "$source_dir/logo/logo.png" || fail "logo differs"
for size in 16 32 48; do
    cmp -s "$usr/share/icons/hicolor/${size}x$size/apps/gravity-demo.png" \
        "$source_dir/icon/icon-$size.png" || fail "icon $size differs"
done

# Debian's own checks of a package: no error and no warning (informational tags are allowed).
lintian --allow-root --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
    fail "lintian:"$'\n'"$(cat "$tmp/lintian.log")"

# The changelog parses as Debian's, and one version is everywhere: the package's, the newest
# changelog entry's, the newest AppStream release's and the manual page's.
version=$(dpkg-deb -f "$deb" Version)
doc=$usr/share/doc/gravity-demo
metainfo=$usr/share/metainfo/org.example.gravity_demo.metainfo.xml
man_page=$tmp/gravity-demo.6
zcat "$usr/share/man/man6/gravity-demo.6.gz" >"$man_page"
zcat "$doc/changelog.gz" >"$tmp/changelog"
changelog_version=$(dpkg-parsechangelog -l "$tmp/changelog" -S Version 2>"$tmp/changelog.log")
[ ! -s "$tmp/changelog.log" ] || fail "dpkg-parsechangelog:"$'\n'"$(cat "$tmp/changelog.log")"
release_version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -1)
man_version=$(sed -n 's/^\.TH .*"gravity-demo \([^"]*\)".*/\1/p' "$man_page")
same_version() { [ "$2" = "$version" ] || fail "the package is version $version, the $1 says '$2'"; }
same_version changelog "$changelog_version"
same_version metainfo "$release_version"
same_version "manual page" "$man_version"

# The AppStream metadata: valid by itself and, within the installed tree, tied to its desktop
# entry.
appstreamcli validate --no-net --pedantic "$metainfo" >"$tmp/appstream.log" 2>&1 ||
    fail "appstreamcli validate:"$'\n'"$(cat "$tmp/appstream.log")"
appstreamcli validate-tree --no-net --pedantic "$tmp/root" >"$tmp/appstream.log" 2>&1 ||
    fail "appstreamcli validate-tree:"$'\n'"$(cat "$tmp/appstream.log")"

# The manual page renders without a warning.
groff_warnings=$(groff -ww -z -man "$man_page" 2>&1) || fail "groff failed"
[ -z "$groff_warnings" ] || fail "groff on the manual page:"$'\n'"$groff_warnings"

# The copyright file parses as a machine-readable one, every Files paragraph's licence has its
# text, and the font's notice and licence travel with the program. Debian's python3 has the
# parser (python3-debian), whatever python3 comes first in PATH.
/usr/bin/python3 - "$doc/copyright" <<'PY' || fail "copyright file"
import sys
from debian.copyright import Copyright

copyright = Copyright(open(sys.argv[1], encoding="utf-8"), strict=True)
texts = {p.license.synopsis: p.license.text for p in copyright.all_license_paragraphs()}
ok = True
for files in copyright.all_files_paragraphs():
    name = files.license.synopsis
    if not (files.license.text or texts.get(name)):
        print(f"no text for licence {name} of {' '.join(files.files)}", file=sys.stderr)
        ok = False
font = copyright.find_files_paragraph("platform/draw2d/font8x16.cpp")
if (font.license.synopsis != "OFL-1.1" or "Dimitar Toshkov Zhekov" not in font.copyright
        or "SIL OPEN FONT LICENSE Version 1.1" not in texts.get("OFL-1.1", "")):
    print("the font's copyright notice or the OFL 1.1 text is missing", file=sys.stderr)
    ok = False
sys.exit(0 if ok else 1)
PY

# The desktop entry: valid, and naming the launcher and the icon we install.
entry=$usr/share/applications/org.example.gravity_demo.desktop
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
