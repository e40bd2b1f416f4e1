#!/usr/bin/env bash
# Runs a command on one of the platforms users have, with a display server of its own:
#   run-on.sh offscreen COMMAND...   Qt's offscreen platform (no server)
#   run-on.sh x11 COMMAND...         Xvfb with the openbox window manager (frames, maximize)
#   run-on.sh wayland COMMAND...     weston's headless backend with its desktop shell
# Each also has a session bus of its own. The servers live only as long as the command; the
# command's exit status is returned. VANTRO_SCREEN (WIDTHxHEIGHT, 1280x1024 unless set) is the
# size of the X11 and Wayland screens.
set -euo pipefail

platform=${1:?usage: run-on.sh offscreen|x11|wayland COMMAND...}
shift
screen=${VANTRO_SCREEN:-1280x1024}
[[ $screen =~ ^([0-9]+)x([0-9]+)$ ]] ||
    { echo "run-on.sh: VANTRO_SCREEN '$screen' is not WIDTHxHEIGHT" >&2; exit 2; }
screen_width=${BASH_REMATCH[1]}
screen_height=${BASH_REMATCH[2]}

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# wait_for TRIES COMMAND...: runs COMMAND every 50 ms until it succeeds.
wait_for() {
    local tries=$1
    shift
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        if [ $tries -le 0 ]; then
            return 1
        fi
        sleep 0.05
    done
}

unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# A session bus of its own, as every desktop session has. Without one the toolkit's
# accessibility bridge has libdbus start one: it forks the program under test to run
# dbus-launch, and under AddressSanitizer that child can hang before its exec on an allocator
# lock another thread held at the fork, leaving the program stuck in its window's creation.
exec 3>"$work/bus"
dbus-daemon --session --nofork --nopidfile --print-address=3 >"$work/dbus.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 200 test -s "$work/bus" || { cat "$work/dbus.log" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

case "$platform" in
offscreen)
    export QT_QPA_PLATFORM=offscreen
    ;;
x11)
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    wait_for 200 test -s "$work/display" || { cat "$work/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    # The window manager is up once it has announced itself on the root window.
    wait_for 200 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        { cat "$work/openbox.log" >&2; exit 1; }
    export QT_QPA_PLATFORM=xcb
    ;;
wayland)
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export WAYLAND_DISPLAY=wayland-vantro
    weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 \
        --width="$screen_width" --height="$screen_height" >"$work/weston.log" 2>&1 &
    pids+=($!)
    wait_for 200 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || { cat "$work/weston.log" >&2; exit 1; }
    export QT_QPA_PLATFORM=wayland
    ;;
*)
    echo "run-on.sh: unknown platform '$platform'" >&2
    exit 2
    ;;
esac

status=0
"$@" || status=$?
exit $status
