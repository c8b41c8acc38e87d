#!/bin/sh
# Renders the icon's one drawing, icon.svg, as the PNG sizes the desktops use: the hicolor theme's
# and the windows' own (icon-N.png beside this script). The PNGs are kept in the repository so
# that building needs no SVG renderer; run this after changing the drawing. Needs rsvg-convert
# (Debian package librsvg2-bin).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" "$here/icon.svg" --output "$here/icon-$size.png"
done
