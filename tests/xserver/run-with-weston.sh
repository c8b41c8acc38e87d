#!/bin/bash
# Runs a command beside weston 10 with XWayland, weston nested in the X server named by DISPLAY
# through its x11 backend: run it inside run-with-x.sh --xorg (no window manager there).
#   run-with-weston.sh -- command [args...]
# weston's one output, 1920x1080, is a window at 0,0 of that server. Exports XDG_RUNTIME_DIR (a
# private 0700 folder holding weston's socket), GD_WAYLAND_DISPLAY (that socket's name) and
# GD_XWAYLAND_DISPLAY (the X display that weston's log names). DISPLAY stays the outer server:
# XTest input goes in there and screenshots come from there, as weston shows its output there.
# Where weston or XWayland cannot start, the command runs all the same with GD_WESTON_SKIP
# saying why, so that its tests skip instead of failing or waiting. Exits with its status.
set -u
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "usage: $0 -- command [args...]" >&2; exit 2; }

runtime=$(mktemp -d /tmp/gd-weston.XXXXXX) # 0700
weston_pid=""
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

socket=gd-weston-$$
log=$runtime/weston.log

skip=""       # why weston is not there
xwayland=""   # its X display
start_weston() {
    command -v weston >/dev/null || { skip="weston is not installed"; return; }
    command -v Xwayland >/dev/null || { skip="Xwayland is not installed"; return; }
    [ -n "${DISPLAY:-}" ] || { skip="no outer X server (DISPLAY) for weston's x11 backend"; return; }
    # No idle blanking, no weston.ini of the user's.
    XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --width=1920 \
        --height=1080 --xwayland --socket="$socket" --idle-time=0 --no-config --log="$log" \
        >"$runtime/weston.out" 2>&1 &
    weston_pid=$!
    local _
    for _ in $(seq 1 100); do
        kill -0 "$weston_pid" 2>/dev/null || break
        xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" 2>/dev/null)
        [ -n "$xwayland" ] && break
        sleep 0.1
    done
    if [ -z "$xwayland" ]; then
        skip="weston did not start XWayland: $(tail -q -n 2 "$log" "$runtime/weston.out" 2>/dev/null | tr '\n' ' ')"
        return
    fi
    # XWayland starts with its first client; this one also shows that it answers.
    if ! XDG_RUNTIME_DIR=$runtime timeout 20 xdpyinfo -display "$xwayland" >/dev/null 2>&1; then
        skip="XWayland on $xwayland did not answer: $(tail -n 2 "$log" | tr '\n' ' ')"
        xwayland=""
    fi
}

start_weston
if [ -n "$xwayland" ]; then
    export XDG_RUNTIME_DIR=$runtime GD_WAYLAND_DISPLAY=$socket GD_XWAYLAND_DISPLAY=$xwayland
else
    echo "run-with-weston: $skip" >&2
    export GD_WESTON_SKIP=$skip
fi
"$@"
