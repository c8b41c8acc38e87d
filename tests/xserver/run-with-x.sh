#!/bin/bash
# Runs a command against an X server of its own on a free display, never the user's.
#   run-with-x.sh [--xorg] [--wm] -- command [args...]
# --xorg asks for Xorg with the dummy driver (many display modes, several at 60 Hz); where it
# cannot start (no root, driver missing) Xvfb stands in and GD_XSERVER says so, so tests that
# need real modes can skip and say why. --wm runs openbox for real frames and close boxes.
# Exports DISPLAY and GD_XSERVER (xorg or xvfb); exits with the command's status.
set -u
here=$(cd "$(dirname "$0")" && pwd)
want_xorg=0 want_wm=0
while [ $# -gt 0 ]; do
    case "$1" in
        --xorg) want_xorg=1 ;;
        --wm) want_wm=1 ;;
        --) shift; break ;;
        *) break ;;
    esac
    shift
done
[ $# -gt 0 ] || { echo "usage: $0 [--xorg] [--wm] -- command [args...]" >&2; exit 2; }

tmp=$(mktemp -d /tmp/gd-x.XXXXXX)
server_pid="" wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_display() {
    local n
    for n in $(seq 90 400); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return; }
    done
    return 1
}

wait_ready() { # display pid
    local i
    for i in $(seq 1 100); do
        kill -0 "$2" 2>/dev/null || return 1
        xdpyinfo -display ":$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

start_server() { # kind
    local n
    n=$(free_display) || return 1
    if [ "$1" = xorg ]; then
        Xorg ":$n" -config "$here/xorg-dummy.conf" -noreset -nolisten tcp \
            -logfile "$tmp/xorg.log" >"$tmp/server.out" 2>&1 &
    else
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$tmp/server.out" 2>&1 &
    fi
    server_pid=$!
    if wait_ready "$n" "$server_pid"; then
        display=":$n"
        return 0
    fi
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=""
    return 1
}

kind=xvfb
if [ "$want_xorg" = 1 ] && command -v Xorg >/dev/null && start_server xorg; then
    kind=xorg
elif ! start_server xvfb; then
    echo "run-with-x: no X server could be started" >&2
    exit 1
elif [ "$want_xorg" = 1 ]; then
    echo "run-with-x: Xorg with the dummy driver did not start; using Xvfb (one mode, 0 Hz)" >&2
fi

export DISPLAY="$display" GD_XSERVER="$kind"
if [ "$want_wm" = 1 ]; then
    openbox --sm-disable >"$tmp/wm.out" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
fi

"$@"
