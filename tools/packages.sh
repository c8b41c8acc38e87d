# What the program and its tests need from Debian 12, and how to get what is missing.
# Sourced by run.sh and test.sh.

# Building and running the program.
run_packages=(
    cmake make g++ pkg-config
    libsdl2-dev libfltk1.3-dev libpng-dev zlib1g-dev
    libgl-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev libxrandr-dev libxrender-dev libxext-dev
)

# Building and running the tests: real X servers (Xorg with the dummy driver, else Xvfb),
# window managers for real frames and close boxes (openbox; icewm for a task bar), weston with
# XWayland for a Wayland desktop, TigerVNC's Xvnc and Xephyr for remote and nested desktops,
# XTest for real input, setxkbmap and xkbcomp for keyboard layouts, the Debian package's tools
# (dpkg-shlibdeps needs file) and checkers (lintian; the validators of its desktop entry,
# AppStream metadata, manual page and copyright file; AppStream's composer, as distributions run
# it for software centres; an SVG renderer for the icon's sizes), the analysis tools, and the
# Windows cross-compiler with Wine for the portable core's check (tools/windows_check.sh;
# GoogleTest is built from googletest's sources).
test_packages=(
    googletest libgtest-dev libbenchmark-dev
    xvfb xserver-xorg-core xserver-xorg-video-dummy openbox icewm x11-utils x11-xserver-utils
    weston xwayland tigervnc-standalone-server xserver-xephyr
    xdotool libxtst-dev x11-xkb-utils
    dpkg-dev file desktop-file-utils lintian appstream appstream-compose librsvg2-bin groff-base
    python3-debian
    clang valgrind python3
)

# Building for Windows and running it under Wine (tools/windows_build.sh): the cross-compiler,
# dpkg-dev, whose dpkg-source unpacks the libraries' Debian source packages, and Python, which
# makes the icon file of the executable's resources (tools/make_ico.py).
windows_packages=(
    cmake make g++-mingw-w64-x86-64 wine wine64 dpkg-dev python3 zip unzip wixl msitools
)

# Installs those of the given packages that are not installed yet; the package lists are
# refreshed only when something is missing.
install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || {
            echo "Missing packages and no sudo: ask an administrator to install ${missing[*]}" >&2
            return 1
        }
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
