#!/bin/bash
# Builds the Debian package from a built tree, checks its control fields and its files against
# the layout `cmake --install` makes, runs lintian and the validators of its desktop entry,
# AppStream metadata, manual page and copyright file, composes a software centre's catalogue
# from the installed tree, checks that every time in the package is the newest release's and
# that a second build elsewhere gives the same bytes, unpacks it into a scratch root and starts
# the program from there, as the desktop entry's Exec line does, on an X server of our own.
#   package_test.sh BUILD_DIR PACKAGE_CHECK SAME_PICTURE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
check=$2
same_picture=$3
# The package must take its times from the source, as it does where nobody sets them.
unset SOURCE_DATE_EPOCH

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
for needed in libc6 libstdc++6 libsdl2-2.0-0 libfltk1.3 libpng16-16 libgl1 libx11-6 libxrandr2 \
    libxrender1 libxext6; do
    grep -qx "$needed" <<<"$names" || fail "Depends lacks $needed"
done
grep -- '-dev$' <<<"$names" && fail "Depends names a development package"

# Files: exactly the install layout, the launcher a relative link to the executable.
dpkg-deb -x "$deb" "$tmp/root"
DESTDIR=$tmp/installed cmake --install "$build" --prefix /usr >/dev/null
listing() { (cd "$1" && find . ! -type d -printf '%p %y %l\n' | sed 's/ $//' | LC_ALL=C sort); }
expected="./bin/gravity-demo l ../lib/gravity-demo/gravity-demo
./lib/gravity-demo/gravity-demo f
./lib/gravity-demo/gravity-watch f
./lib/gravity-demo/logo/logo.png f
./share/applications/org.example.gravity_demo.desktop f
./share/doc/gravity-demo/changelog.gz f
./share/doc/gravity-demo/copyright f
./share/icons/hicolor/128x128/apps/gravity-demo.png f
./share/icons/hicolor/16x16/apps/gravity-demo.png f
./share/icons/hicolor/24x24/apps/gravity-demo.png f
./share/icons/hicolor/256x256/apps/gravity-demo.png f
./share/icons/hicolor/32x32/apps/gravity-demo.png f
./share/icons/hicolor/48x48/apps/gravity-demo.png f
./share/icons/hicolor/64x64/apps/gravity-demo.png f
./share/icons/hicolor/scalable/apps/gravity-demo.svg f
./share/man/man6/gravity-demo.6.gz f
./share/metainfo/org.example.gravity_demo.metainfo.xml f"
[ "$(listing "$tmp/root/usr")" = "$expected" ] ||
    fail "package files:"$'\n'"$(listing "$tmp/root/usr")"
[ "$(listing "$tmp/installed/usr")" = "$expected" ] ||
    fail "cmake --install files:"$'\n'"$(listing "$tmp/installed/usr")"
usr=$tmp/root/usr
for program in gravity-demo gravity-watch; do
    [ -x "$usr/lib/gravity-demo/$program" ] || fail "$program is not executable"
done
cmp -s "$usr/lib/gravity-demo/logo/logo.png" "$source_dir/logo/logo.png" || fail "logo differs"
# Every size of the icon is its drawing, the scalable one, rendered at that size; renderers
# differ a little in how they round edges and gradients.
icons=$usr/share/icons/hicolor
cmp -s "$icons/scalable/apps/gravity-demo.svg" "$source_dir/icon/icon.svg" || fail "svg differs"
for size in 16 24 32 48 64 128 256; do
    png=$icons/${size}x$size/apps/gravity-demo.png
    cmp -s "$png" "$source_dir/icon/icon-$size.png" || fail "icon $size differs"
    { rsvg-convert --width "$size" --height "$size" "$icons/scalable/apps/gravity-demo.svg" \
        --output "$tmp/drawn-$size.png" && "$same_picture" "$png" "$tmp/drawn-$size.png" 16; } \
        2>"$tmp/picture.log" ||
        fail "the $size pixel icon is not the drawing (icon/make_icons.sh remakes it):" \
            "$(cat "$tmp/picture.log")"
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

# Software centres list what AppStream's composer makes of the installed tree: not a single error
# or warning from it, and the component in its catalogue with the 64 and 128 pixel icons that
# they show. It reports warnings with status 0, so its report is read.
catalogue=$tmp/catalogue
cached_icons=$catalogue/usr/share/swcatalog/icons/gravity-demo
if ! appstreamcli compose --no-net --no-color --print-report=full --origin=gravity-demo \
    --result-root="$catalogue" "$tmp/installed" >"$tmp/compose.log" 2>&1 ||
    sed 's/\x1b\[[0-9;]*m//g' "$tmp/compose.log" | grep -E '^ +[EW]: ' >/dev/null; then
    fail "appstreamcli compose:"$'\n'"$(cat "$tmp/compose.log")"
fi
components=$(zcat "$catalogue"/usr/share/swcatalog/xml/gravity-demo.xml.gz 2>/dev/null || true)
grep -q '<id>org.example.gravity_demo</id>' <<<"$components" || fail "no component in the catalogue"
for size in 64 128; do
    cached=$cached_icons/${size}x$size/org.example.gravity_demo.png
    grep -q "<icon type=\"cached\" width=\"$size\" height=\"$size\">" <<<"$components" &&
        [[ $(file -b "$cached") == "PNG image data, $size x $size,"* ]] ||
        fail "no $size pixel icon in the catalogue"
done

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

# Every time in the package is the newest release's, the changelog's time: the
# files', the control archive's and the package's own members'. The gzip streams (the two
# archives, the changelog, the manual page) carry that time or none.
release_time=$(dpkg-parsechangelog -l "$tmp/changelog" -S Timestamp)
/usr/bin/python3 - "$deb" "$release_time" <<'PY' || fail "times in the package"
import io, sys, tarfile

deb, release_time = open(sys.argv[1], "rb").read(), int(sys.argv[2])
wrong = []

def check(name, time):
    if time != release_time:
        wrong.append(f"{name}: {time}")

def check_gzip(name, data):
    if data[:2] == b"\x1f\x8b" and int.from_bytes(data[4:8], "little") not in (0, release_time):
        wrong.append(f"{name}: gzip header time {int.from_bytes(data[4:8], 'little')}")

# An ar archive: a 60-byte header before each member, a member padded to an even size.
offset = 8
while offset < len(deb):
    header = deb[offset:offset + 60]
    name, size = header[:16].decode().strip(), int(header[48:58])
    data = deb[offset + 60:offset + 60 + size]
    check(name, int(header[16:28]))
    check_gzip(name, data)
    if name.startswith(("control.tar", "data.tar")):
        with tarfile.open(fileobj=io.BytesIO(data)) as tar:
            for member in tar.getmembers():
                check(f"{name}:{member.name}", int(member.mtime))
                if member.isfile() and member.name.endswith(".gz"):
                    check_gzip(f"{name}:{member.name}", tar.extractfile(member).read())
    offset += 60 + size + size % 2
for w in wrong:
    print(f"not the release time {release_time}: {w}", file=sys.stderr)
sys.exit(1 if wrong else 0)
PY

# Built again from another path to the source, in another folder and at least a second later,
# with the same compilers and flags, the package has the same bytes.
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
build_again() {
    ln -s "$source_dir" "$tmp/source"
    cmake -S "$tmp/source" -B "$tmp/again" -G "$(cache CMAKE_GENERATOR)" -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" \
        -DCMAKE_C_COMPILER="$(cache CMAKE_C_COMPILER)" -DCMAKE_C_FLAGS="$(cache CMAKE_C_FLAGS)" \
        -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" \
        -DCMAKE_CXX_FLAGS="$(cache CMAKE_CXX_FLAGS)" &&
        cmake --build "$tmp/again" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" &&
        cpack -G DEB --config "$tmp/again/CPackConfig.cmake" -B "$tmp/again-out"
}
# What a package holds, to tell two apart: its members, their files with their times, and the
# files' checksums.
contents() {
    mkdir "$tmp/$2" && cd "$tmp/$2" && ar tv "$1" && ar x "$1" &&
        tar --full-time -tvf control.tar.* && tar --full-time -tvf data.tar.* &&
        dpkg-deb -x "$1" root && cd root && find . -type f -exec md5sum {} + | LC_ALL=C sort -k2
}
sleep 1
if build_again >"$tmp/again.log" 2>&1; then
    again=("$tmp"/again-out/*.deb)
    cmp -s "$deb" "${again[0]}" || fail "a second build made another package:"$'\n'"$(
        diff <(contents "$deb" one) <(contents "${again[0]}" two))"
else
    fail "the second build:"$'\n'"$(tail -20 "$tmp/again.log")"
fi

# Started through PATH from /, the program must find its logo beside the real executable.
"$source_dir/tests/xserver/run-with-x.sh" --wm -- \
    "$check" "$source_dir/logo/logo.png" /usr/bin/env PATH="$usr/bin:$PATH" "$command" ||
    fail "the installed program's dialog"

[ "$failures" -eq 0 ] || exit 1
echo "package checks passed"
