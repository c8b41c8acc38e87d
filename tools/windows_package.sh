#!/bin/bash
# Makes the Windows release from what tools/windows_build.sh built in its folder, into release/
# there:
#   gravity-demo-VERSION-windows-x86_64.zip  one folder, gravity-demo-VERSION/, to unpack and run
#   gravity-demo-VERSION-windows-x86_64.msi  the installer (wixl, packaging/windows/)
# The version, the release day and the installer's codes come from the newest entry of
# CHANGELOG.md, through packaging/windows/CMakeLists.txt, which the tree's build ran. Every file,
# zip member and installer time is midnight UTC of that day (SOURCE_DATE_EPOCH where set), the
# members in one order with no owner or extra times, and the installer's package code is made
# from its content, so two builds of one source give the same two files wherever they are made.
# Usage: tools/windows_package.sh [build folder, build-windows-release by default]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build-windows-release}")
cache=$(realpath -m "${GD_WINDOWS_CACHE:-$dir/deps}")
host=x86_64-w64-mingw32
# version, release_day, publisher, upgrade_code, product_code, program
source "$dir/tree/packaging/windows/release.env"

name=gravity-demo-$version
out=$dir/release
stage=$out/$name
zip_file=$out/$name-windows-x86_64.zip
msi_file=$out/$name-windows-x86_64.msi
# The release's time: SOURCE_DATE_EPOCH where the builder sets one, else the release day's.
epoch=${SOURCE_DATE_EPOCH:-$(date -u -d "$release_day 00:00:00" +%s)}
rm -rf "$out"
mkdir -p "$stage/logo"

to_crlf() { sed 's/\r*$/\r/'; }

# The folder a Debian source package was extracted to in the libraries' cache, and its version.
source_of() { find "$cache/src/$1" -mindepth 1 -maxdepth 1 -type d; }
debian_version() { sed 's/^[^_]*_//' "$cache/stamps/$1"; }

# The licence of a library built into the executable: a heading and the text as its source has it.
licence() { # title, Debian source package, file in its source
    local heading="$1 (Debian source package $2, version $(debian_version "$2"))"
    printf '\n\n%s\n%s\n\n' "$heading" "$(sed 's/./-/g' <<<"$heading")"
    sed 's/[ \t]*$//' "$(source_of "$2")/$3"
}

# mingw-w64's POSIX threads, which the compiler's C++ runtime links in: their two notices, as
# Debian's copyright file of the mingw-w64 headers gives them.
winpthreads_licence() {
    local copyright=/usr/share/doc/mingw-w64-x86-64-dev/copyright
    local heading="winpthreads (mingw-w64, Debian package mingw-w64-x86-64-dev, version $(
        dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev))"
    printf '\n\n%s\n%s\n\n' "$heading" "$(sed 's/./-/g' <<<"$heading")"
    # The stanzas of the library and its headers, each with its licence's text.
    awk '/^Files: mingw-w64-libraries\/winpthreads\/(\*|include\/pthread\.h)$/ { show = 1 }
         /^$/ { if (show) print ""; show = 0 }
         show' "$copyright"
    # The expat licence's own paragraph: the one that begins with its name.
    awk -v RS= '/^License: expat\n/ { print; exit }' "$copyright" | sed 's/^ \.$//; s/^ //'
}

make_readme() {
    sed -e "s/@VERSION@/$version/g" -e "s/@RELEASE_DAY@/$release_day/g" \
        "$root/packaging/windows/README.txt.in"
    licence SDL2 libsdl2 LICENSE.txt
    licence libpng libpng1.6 LICENSE
    licence zlib zlib LICENSE
    winpthreads_licence
    printf '\n\nThe built-in font\n-----------------\n\n'
    cat "$root/platform/draw2d/FONT-LICENSE.txt"
}

# The executable without its debugging information, which only a developer's build needs. strip
# writes the time into the executable's header.
SOURCE_DATE_EPOCH=$epoch $host-strip --strip-all -o "$stage/gravity-demo.exe" "$program"
cp "$root/logo/logo.png" "$stage/logo/logo.png"
to_crlf <"$root/LICENSE" >"$stage/LICENSE.txt"
make_readme | to_crlf >"$stage/README.txt"

# The same modes and times whatever the umask and the clock were; zip stores local times.
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/gravity-demo.exe"
find "$stage" -exec touch -d "@$epoch" {} +
(cd "$out" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -9 -q "$zip_file" -@)

# The installer's icon: the one the executable carries, which the build made from the icon's
# own sizes.
cp "$dir/tree/platform/win32/gravity-demo.ico" "$out/gravity-demo.ico"

# The package code names this package's content: the same content, the same code.
content=$(cd "$stage" && find . -type f | LC_ALL=C sort | xargs sha1sum | sha1sum)
package_code=$(printf '%s' "$product_code $content" | sha1sum |
    sed -E 's/^(.{8})(.{4}).(.{3}).(.{3})(.{12}).*/\1-\2-5\3-8\4-\5/' | tr a-f A-F)

# A FILETIME (100 ns steps since 1601) of a Unix time, as the bytes that store it, for grep -P.
filetime_bytes() {
    local hex i bytes=""
    hex=$(printf '%016x' $((($1 + 11644473600) * 10000000)))
    for ((i = 14; i >= 0; i -= 2)); do bytes+="\\x${hex:i:2}"; done
    printf '%s' "$bytes"
}
# wixl stamps the summary's two times with the second it runs in and a random package code.
# The code is set to ours, and the two times, which nothing reads back, to the release's.
release_times() {
    local second offsets=()
    for ((second = $1; second <= $2; second++)); do
        mapfile -t offsets < <(LC_ALL=C grep -obUaP "$(filetime_bytes "$second")" "$msi_file" |
            cut -d: -f1)
        [ ${#offsets[@]} -gt 0 ] && break
    done
    if [ ${#offsets[@]} -ne 2 ]; then
        echo "windows_package: not the two times of wixl's summary in $msi_file" >&2
        return 1
    fi
    for offset in "${offsets[@]}"; do
        printf "$(filetime_bytes "$epoch")" |
            dd of="$msi_file" bs=1 seek="$offset" conv=notrunc status=none
    done
}
# wixl finds the files by names relative to where it runs.
start=$(date +%s)
(cd "$out" && wixl --arch x64 -o "$msi_file" -D Version="$version" -D Publisher="$publisher" \
    -D UpgradeCode="$upgrade_code" -D ProductCode="$product_code" -D Stage="$name" \
    -D Icon=gravity-demo.ico "$root/packaging/windows/gravity-demo.wxs")
release_times "$start" "$(date +%s)"
msibuild "$msi_file" -s "Gravity Demo $version" "$publisher" "x64;1033" "{$package_code}"
echo "windows_package: $zip_file"
echo "windows_package: $msi_file"
