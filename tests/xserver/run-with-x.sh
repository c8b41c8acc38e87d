#!/bin/bash
# Runs a command against an X server of its own on a free display, never the user's.
#   run-with-x.sh [--xorg] [--dual] [--xvnc] [--xephyr] [--wm[=openbox|icewm]] [--without=EXT]
#                 [--tcp] -- command [args...]
# --xorg asks for Xorg with the dummy driver (many display modes, several at 60 Hz); where it
# cannot start (no root, driver missing) Xvfb stands in and GD_XSERVER says so, so tests that
# need real modes can skip and say why.
# --dual (implies --xorg) gives that server two monitors: DUMMY1 1280x1024 at +0+0 and the
# primary DUMMY0 1920x1080 at +1280+0, so the primary does not start at the origin.
# --xvnc asks for TigerVNC's Xvnc at 1920x1080, reached by no network port: its RFB socket is a
# unix one of this run's own, exported as GD_VNC_SOCKET, and needs no password.
# --xephyr runs the command on Xephyr -resizeable at 1600x900 (all its modes at 0 Hz), nested
# in Xorg with the dummy driver (or Xvfb) without a window manager there: the host's display
# goes to GD_XEPHYR_HOST, where Xephyr's window can be resized as a user resizes it.
# --wm runs openbox for real frames and close boxes; --wm=icewm runs icewm with its task bar at
# the top, so the work area does not start at the origin either.
# --without=EXT starts the server with that extension off (-extension EXT; MIT-SHM, RENDER,
# RANDR), as a server that lacks it; GD_XSERVER_WITHOUT names it.
# --tcp reaches Xvfb through TCP (DISPLAY=127.0.0.1:N), as a remote client does, with a cookie of
# this run's own (XAUTHORITY): the server shares no memory with such a client. GD_XSERVER_TCP=1.
# Exports DISPLAY, GD_XSERVER (xorg, xvfb, xvnc or xephyr), GD_MONITORS (1 or 2) and GD_WM
# (openbox, icewm or none; the manager runs on DISPLAY); exits with the command's status.
set -u
here=$(cd "$(dirname "$0")" && pwd)
want_xorg=0 want_dual=0 want_xvnc=0 want_xephyr=0 wm=none without="" want_tcp=0
while [ $# -gt 0 ]; do
    case "$1" in
        --xorg) want_xorg=1 ;;
        --dual) want_xorg=1 want_dual=1 ;;
        --xvnc) want_xvnc=1 ;;
        --xephyr) want_xorg=1 want_xephyr=1 ;;
        --wm | --wm=openbox) wm=openbox ;;
        --wm=icewm) wm=icewm ;;
        --without=*) without=${1#--without=} ;;
        --tcp) want_tcp=1 ;;
        --) shift; break ;;
        *) break ;;
    esac
    shift
done
[ $# -gt 0 ] || {
    echo "usage: $0 [--xorg] [--dual] [--xvnc] [--xephyr] [--wm[=openbox|icewm]] [--without=EXT] [--tcp] -- command [args...]" >&2
    exit 2
}

tmp=$(mktemp -d /tmp/gd-x.XXXXXX)
server_pid="" nested_pid="" wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$nested_pid" ] && kill "$nested_pid" 2>/dev/null && wait "$nested_pid" 2>/dev/null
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
        # Ours only when its lock holds our server's pid: a server started at the same moment
        # for another run may have taken the number, and would answer too.
        [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$1-lock")" = "$2" ] &&
            xdpyinfo -display ":$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Starts a server of that kind on a free display: started_pid and started_display say which.
start_server_once() { # kind
    local n off=()
    n=$(free_display) || return 1
    [ -n "$without" ] && [ "$1" != xephyr ] && off=(-extension "$without")
    case "$1" in
        xvnc)
            Xvnc ":$n" -geometry 1920x1080 -depth 24 -SecurityTypes None -rfbport -1 \
                -rfbunixpath "$tmp/vnc.sock" -nolisten tcp "${off[@]}" >"$tmp/server.out" 2>&1 &
            ;;
        xephyr) # a window of the server on $display
            DISPLAY=$display Xephyr ":$n" -screen 1600x900 -resizeable -no-host-grab \
                -nolisten tcp >"$tmp/xephyr.out" 2>&1 &
            ;;
        xorg)
            local config=$here/xorg-dummy.conf
            if [ "$want_dual" = 1 ]; then
                # The dummy driver offers a second output once the screen has room for it.
                sed 's/Virtual 1920 1080/Virtual 3840 1440/' "$config" >"$tmp/xorg-dual.conf"
                config=$tmp/xorg-dual.conf
            fi
            Xorg ":$n" -config "$config" -noreset -nolisten tcp \
                -logfile "$tmp/xorg.log" "${off[@]}" >"$tmp/server.out" 2>&1 &
            ;;
        *)
            local listen=(-nolisten tcp)
            if [ "$want_tcp" = 1 ]; then
                local cookie
                cookie=$(mcookie)
                touch "$tmp/auth"
                xauth -q -f "$tmp/auth" add ":$n" . "$cookie" &&
                    xauth -q -f "$tmp/auth" add "127.0.0.1:$n" . "$cookie" || return 1
                listen=(-listen tcp -auth "$tmp/auth")
            fi
            Xvfb ":$n" -screen 0 1920x1080x24 "${listen[@]}" "${off[@]}" >"$tmp/server.out" 2>&1 &
            ;;
    esac
    started_pid=$!
    if wait_ready "$n" "$started_pid"; then
        started_display=":$n"
        return 0
    fi
    kill "$started_pid" 2>/dev/null
    wait "$started_pid" 2>/dev/null
    return 1
}

server_command() { # kind
    case "$1" in
        xvnc) echo Xvnc ;;
        xephyr) echo Xephyr ;;
        xorg) echo Xorg ;;
        *) echo Xvfb ;;
    esac
}

# Once more when another run took the same display number at the same moment.
start_server() { # kind
    local started_pid started_display
    command -v "$(server_command "$1")" >/dev/null || return 1
    if start_server_once "$1" || start_server_once "$1"; then
        if [ "$1" = xephyr ]; then
            nested_pid=$started_pid nested=$started_display
        else
            server_pid=$started_pid display=$started_display
        fi
        return 0
    fi
    return 1
}

kind=xvfb
[ "$want_tcp" = 1 ] && export XAUTHORITY=$tmp/auth
if [ "$want_xvnc" = 1 ]; then
    start_server xvnc || {
        echo "run-with-x: Xvnc did not start: $(tail -n 2 "$tmp/server.out" 2>/dev/null)" >&2
        exit 1
    }
    kind=xvnc
elif [ "$want_xorg" = 1 ] && start_server xorg; then
    kind=xorg
elif ! start_server xvfb; then
    echo "run-with-x: no X server could be started" >&2
    exit 1
elif [ "$want_xorg" = 1 ]; then
    echo "run-with-x: Xorg with the dummy driver did not start; using Xvfb (one mode, 0 Hz)" >&2
fi

monitors=1
export DISPLAY="$display"
[ "$want_tcp" = 1 ] && export DISPLAY="127.0.0.1$display"
[ "$kind" = xvnc ] && export GD_VNC_SOCKET="$tmp/vnc.sock"
if [ "$want_xephyr" = 1 ]; then
    start_server xephyr || {
        echo "run-with-x: Xephyr did not start: $(tail -n 2 "$tmp/xephyr.out" 2>/dev/null)" >&2
        exit 1
    }
    export GD_XEPHYR_HOST="$display" DISPLAY="$nested"
    kind=xephyr
fi
if [ "$want_dual" = 1 ] && [ "$kind" = xorg ]; then
    xrandr --addmode DUMMY1 1280x1024 &&
        xrandr --output DUMMY1 --mode 1280x1024 --pos 0x0 \
            --output DUMMY0 --mode 1920x1080 --pos 1280x0 --primary &&
        monitors=2 ||
        echo "run-with-x: the second monitor could not be set up; one monitor only" >&2
fi
export GD_XSERVER="$kind" GD_MONITORS="$monitors" GD_WM="$wm" GD_XSERVER_WITHOUT="$without" GD_XSERVER_TCP="$want_tcp"

case "$wm" in
    openbox)
        openbox --sm-disable >"$tmp/wm.out" 2>&1 &
        wm_pid=$!
        ;;
    icewm)
        mkdir -p "$tmp/icewm"
        printf 'TaskBarAtTop=1\n' >"$tmp/icewm/preferences"
        ICEWM_PRIVCFG=$tmp/icewm icewm >"$tmp/wm.out" 2>&1 &
        wm_pid=$!
        ;;
esac
if [ -n "$wm_pid" ]; then
    for _ in $(seq 1 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" &&
            xprop -root _NET_WORKAREA 2>/dev/null | grep -q "=" && break
        sleep 0.1
    done
fi
if [ "$wm" = icewm ]; then
    # Windows placed before the task bar is up would not see its strut.
    for _ in $(seq 1 50); do
        xwininfo -root -tree 2>/dev/null | grep -q '("icewm" "TaskBar")' && break
        sleep 0.1
    done
fi

"$@"
