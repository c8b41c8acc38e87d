#!/bin/bash
# Tests the Windows release that tools/windows_package.sh made in a build folder, under Wine in a
# fresh prefix on a private Xorg with openbox, as a user and a deployment tool use it:
#   the zip: its listing, times, CRLF texts and version resource; unpacked into a folder named
#     with non-ASCII characters and spaces and started from another folder, the program shows
#     its window with the logo;
#   the installer: a silent install puts the files, the Start menu's shortcut to the installed
#     program and the uninstall entry in place, and the installed program shows the logo; a
#     silent uninstall leaves nothing of ours; version N and then N+1 leave one entry, N+1's;
#   two builds from copies of the source in other folders give the same zip and installer.
# The copies are built by tools/windows_build.sh with the build folder's libraries.
# A step of tools/test.sh. Usage: tests/windows/release_test.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
pass() { echo "release_test: ok: $*"; }
fail() {
    echo "release_test: FAILED: $*" >&2
    failures=$((failures + 1))
}
check() { # description, command...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# The newest changelog entry, read here on its own, so that the packages are checked against it.
read -r version release_day < <(sed -n 's/^## \([0-9.]*\) - \([0-9-]*\)$/\1 \2/p' \
    "$root/CHANGELOG.md" | head -n 1)
IFS=. read -r major minor patch <<<"$version"
next=$major.$minor.$((patch + 1))
zip_name() { echo "gravity-demo-$1-windows-x86_64.zip"; }
msi_name() { echo "gravity-demo-$1-windows-x86_64.msi"; }

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The installer's ProductCode, from the installer itself.
product_code() { msiinfo export "$1" Property | sed -n 's/^ProductCode\t\([^\r]*\)\r*$/\1/p'; }
# A value of the uninstall entry of ProductCode $1, as "Apps" reads it.
entry_value() { wine reg query "$uninstall_key\\$1" /v "$2" 2>/dev/null |
    sed -n "s/^ *$2 *REG_[A-Z_]* *\(.*[^\r]\)\r*$/\1/p"; }
# How many uninstall entries are ours, by their name.
entries() { wine reg query "$uninstall_key" /s 2>/dev/null | grep -c "DisplayName *REG_SZ *Gravity Demo"; }
# Runs the program and waits for its window to show the logo; it must end when that is closed.
shows_logo() { # program, folder to start it from
    local program=$1 pid status
    (cd "$2" && exec wine "$program") &
    pid=$!
    "$checker" "Gravity Demo" "$root/logo/logo.png" 60 || { wineserver -k; wait $pid; return 1; }
    wait $pid && status=0 || status=$?
    [ $status -eq 0 ] || echo "release_test: the program ended with $status" >&2
    return $status
}
same_files() {
    local f
    for f in gravity-demo.exe README.txt LICENSE.txt logo/logo.png; do
        cmp "$1/$f" "$2/$f" || return 1
    done
}
# The Start menu's shortcuts of ours: Wine's msi puts a machine's in the installing user's menu.
shortcuts() { find "$WINEPREFIX/drive_c" -path '*/Start Menu/*' -name 'Gravity Demo.lnk'; }
one_shortcut() { [ "$(shortcuts | wc -l)" -eq 1 ]; }
# The .lnk keeps its target's full path (the link info's local base path).
lnk_target_is() { strings "$(shortcuts)" | grep -qxF "$1"; }
# Windows Installer keeps a product's ARPPRODUCTICON under its packed code (each of the first
# three groups reversed, then each byte's two digits swapped), where "Apps" finds it.
packed_code() {
    local g=${1//[\{\}-]/} packed="" i
    packed=$(rev <<<"${g:0:8}")$(rev <<<"${g:8:4}")$(rev <<<"${g:12:4}")
    for ((i = 16; i < 32; i += 2)); do packed+=${g:i+1:1}${g:i:1}; done
    echo "$packed"
}
product_icon_exists() {
    local products='HKLM\Software\Classes\Installer\Products' icon
    icon=$(wine reg query "$products\\$(packed_code "$1")" /v ProductIcon 2>/dev/null |
        sed -n 's/^ *ProductIcon *REG_SZ *\(.*[^\r]\)\r*$/\1/p')
    [ -n "$icon" ] && [ -s "$(winepath -u "$icon" 2>/dev/null)" ]
}
nothing_left() {
    [ ! -e "$installed" ] && [ -z "$(shortcuts)" ] && [ "$(entries)" -eq 0 ] &&
        ! wine reg query "$uninstall_key\\$code" >/dev/null 2>&1 &&
        ! wine reg query 'HKLM\Software\Gravity Demo' >/dev/null 2>&1
}

wine_part() {
    installed="$WINEPREFIX/drive_c/Program Files/Gravity Demo"
    check "the unpacked program, started from another folder, shows its window with the logo" \
        shows_logo "$program" "$work/elsewhere"

    code=$(product_code "$msi")
    check "a silent install succeeds" wine msiexec /i "$msi" /qn
    check "the installed files are the zip's" same_files "$installed" "$(dirname "$program")"
    check "the Start menu has one shortcut" one_shortcut
    check "the shortcut targets the installed program" \
        lnk_target_is 'C:\Program Files\Gravity Demo\gravity-demo.exe'
    check "the uninstall entry's name is Gravity Demo" test "$(entry_value "$code" DisplayName)" = "Gravity Demo"
    check "the uninstall entry's version is $version" \
        test "$(entry_value "$code" DisplayVersion)" = "$version"
    check "the uninstall entry names the publisher" \
        test "$(entry_value "$code" Publisher)" = "The Gravity Demo developers"
    check "the product's icon is registered and in place" product_icon_exists "$code"
    check "the installed program shows its window with the logo" \
        shows_logo "$installed/gravity-demo.exe" "$work/elsewhere"
    check "a silent uninstall succeeds" wine msiexec /x "$msi" /qn
    check "the uninstall leaves no file, shortcut or registry key" nothing_left

    check "version $version installs again" wine msiexec /i "$msi" /qn
    check "version $next installs over it" wine msiexec /i "$next_msi" /qn
    check "one uninstall entry is left" test "$(entries)" -eq 1
    check "the entry left is $next's" \
        test "$(entry_value "$(product_code "$next_msi")" DisplayVersion)" = "$next"
    check "$version's entry is gone" test -z "$(entry_value "$code" DisplayVersion)"
    check "the installed program is $next's" \
        same_files "$installed" "$work/copy two/build/release/gravity-demo-$next"
    code=$(product_code "$next_msi")
    check "$next uninstalls and leaves nothing" \
        bash -c 'wine msiexec /x "$1" /qn' x "$next_msi"
    check "nothing is left after $next's uninstall" nothing_left
    return $failures
}

if [ "${1:-}" = --on-x ]; then
    wine_part
    exit $?
fi

dir=$(realpath -m "${1:-$root/build-windows-release}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
GD_WINDOWS_CACHE=$(realpath -m "${GD_WINDOWS_CACHE:-$dir/deps}")
export GD_WINDOWS_CACHE LANG=C.UTF-8 # the folder names below reach Wine as UTF-8
zip=$dir/release/$(zip_name "$version")
msi=$dir/release/$(msi_name "$version")

# A copy of the source's files in a folder of its own, built there; with a version, the copy's
# newest changelog entry and project version are that one.
build_copy() { # folder, [version]
    local copy=$1
    mkdir -p "$copy"
    (cd "$root" && git ls-files -z | xargs -0 cp --parents -t "$copy")
    if [ $# -gt 1 ]; then
        sed -i "s/^project(gravity-demo VERSION [0-9.]*/project(gravity-demo VERSION $2/" \
            "$copy/CMakeLists.txt"
        sed -i "0,/^## /s//## $2 - $release_day\n\n- A test release.\n\n## /" \
            "$copy/CHANGELOG.md"
    fi
    JOBS=${JOBS:-4} "$copy/tools/windows_build.sh" "$copy/build" >"$copy.log" 2>&1 || {
        tail -n 30 "$copy.log" >&2
        return 1
    }
}

echo "release_test: building two copies of the source"
build_copy "$work/copy one" || fail "a copy of the source builds"
build_copy "$work/copy two" "$next" || fail "a copy of the source with version $next builds"
next_msi="$work/copy two/build/release/$(msi_name "$next")"

check "the zip is the same from a copy in another folder" \
    cmp "$zip" "$work/copy one/build/release/$(zip_name "$version")"
check "the installer is the same from a copy in another folder" \
    cmp "$msi" "$work/copy one/build/release/$(msi_name "$version")"

folder=gravity-demo-$version
listing=$(printf '%s\n' "$folder/" "$folder/LICENSE.txt" "$folder/README.txt" \
    "$folder/gravity-demo.exe" "$folder/logo/" "$folder/logo/logo.png")
check "the zip lists one folder with the program, the logo and the two texts" \
    test "$(unzip -Z1 "$zip")" = "$listing"
# zipinfo -T: the members' times as yyyymmdd.hhmmss in the local zone, UTC here.
times=$(TZ=UTC zipinfo -T "$zip" | awk '$1 ~ /^[-d][-r]/ {print $7}' | sort -u)
check "every member carries midnight of $release_day" test "$times" = "${release_day//-/}.000000"

unpacked="$work/Grüße aus Köln – 重力 demo"
mkdir -p "$unpacked" "$work/elsewhere"
unzip -q "$zip" -d "$unpacked"
program="$unpacked/$folder/gravity-demo.exe"
crlf_only() { ! LC_ALL=C grep -q $'[^\r]$\|^$' "$1"; }
check "README.txt has CRLF line ends" crlf_only "$unpacked/$folder/README.txt"
check "LICENSE.txt has CRLF line ends" crlf_only "$unpacked/$folder/LICENSE.txt"
licences() {
    grep -q "Sam Lantinga" "$1" && grep -q "PNG Reference Library License" "$1" &&
        grep -q "Jean-loup Gailly" "$1" && grep -q "Lockless Inc" "$1" &&
        grep -q "Gravity Demo $version ($release_day)" "$1"
}
check "README.txt names the version and carries SDL2's, libpng's, zlib's and winpthreads' licences" \
    licences "$unpacked/$folder/README.txt"
# The version resource's strings, UTF-16 as Windows keeps them: each name, then its value.
resource_value() { strings -el "$program" | grep -A1 -x "$1" | tail -n 1; }
check "the version resource says $version" test "$(resource_value ProductVersion)" = "$version"
check "the version resource's file version is $version" \
    test "$(resource_value FileVersion)" = "$version"
check "the version resource names the release day" \
    test "$(resource_value Comments)" = "Released $release_day"

checker=$work/window_shows_logo
read -ra x11_png < <(pkg-config --cflags --libs x11 libpng)
g++ -std=c++20 -O2 -Wall -Wextra -o "$checker" "$root/tests/windows/window_shows_logo.cpp" \
    "${x11_png[@]}"

# Runs the rest on the X server, where the programs show their windows.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
# Wine's installer also puts the shortcut's menu entry and icons into the desktop's folders:
# those of this run, not the user's.
export XDG_DATA_HOME=$work/share XDG_CONFIG_HOME=$work/config
DISPLAY='' wineboot --init >/dev/null 2>&1 || true
DISPLAY='' wineserver --wait || true
export work checker program msi next_msi
"$root/tests/xserver/run-with-x.sh" --xorg --wm -- "$0" --on-x || failures=$((failures + $?))
wineserver -k 2>/dev/null || true

if [ $failures -gt 0 ]; then
    echo "release_test: $failures checks failed" >&2
    exit 1
fi
echo "release_test: everything passed"
