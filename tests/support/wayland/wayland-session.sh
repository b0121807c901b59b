#!/usr/bin/env bash
# A private Wayland desktop for end-to-end tests: headless sway, mako as the
# notification server and, when asked, waybar as the StatusNotifierWatcher
# with its tray, all as the unprivileged user nobody (sway refuses root) on a
# private session bus that also lets the test's own user in.
#
#   wayland-session.sh start DIR   prints WAYLAND_DISPLAY=... and
#                                  DBUS_SESSION_BUS_ADDRESS=... once mako is on the bus
#   wayland-session.sh panel DIR   starts waybar; returns once the watcher is on the bus
#   wayland-session.sh panel-stop DIR     stops waybar; returns once the watcher has left the bus
#   wayland-session.sh notifier DIR       starts mako again; returns once it is on the bus
#   wayland-session.sh notifier-stop DIR  stops mako; returns once it has left the bus
#   wayland-session.sh stop DIR    stops everything it started
set -euo pipefail
. "$(dirname "$(readlink -f "$0")")/../session-bus.sh"

command=$1 dir=$2
run_dir=$dir/run
bus=unix:path=$run_dir/bus
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups
    env -i PATH=/usr/bin:/bin HOME="$dir/home" XDG_RUNTIME_DIR="$run_dir" DBUS_SESSION_BUS_ADDRESS="$bus"
    NO_AT_BRIDGE=1)

on_bus() {
    DBUS_SESSION_BUS_ADDRESS=$bus busctl --user status "$1" >/dev/null 2>&1
}

wait_for_name() {
    for _ in $(seq 1 100); do
        on_bus "$1" && return 0
        sleep 0.1
    done
    echo "wayland-session.sh: $1 did not appear on the bus" >&2
    return 1
}

wait_until_gone() {
    for _ in $(seq 1 100); do
        on_bus "$1" || return 0
        sleep 0.1
    done
    echo "wayland-session.sh: $1 is still on the bus" >&2
    return 1
}

# Each daemon leads a process group of its own, noted in DIR/NAME.pid and DIR/pids.
start_daemon() {
    local name=$1; shift
    setsid "${as_nobody[@]}" "$@" >>"$dir/$name.log" 2>&1 < /dev/null &
    echo $! >> "$dir/pids"
    echo $! > "$dir/$name.pid"
}

stop_daemon() {
    local pid
    [ -f "$dir/$1.pid" ] || return 0
    pid=$(cat "$dir/$1.pid")
    kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    rm -f "$dir/$1.pid"
}

wayland_socket() {
    basename "$(find "$run_dir" -maxdepth 1 -name 'wayland-*' -type s | head -n 1)"
}

start_notifier() {
    start_daemon mako env WAYLAND_DISPLAY="$(wayland_socket)" mako -c "$dir/mako.conf"
    wait_for_name org.freedesktop.Notifications
}

case "$command" in
start)
    mkdir -p "$run_dir" "$dir/home"
    chmod 700 "$run_dir"
    write_bus_config "$dir/bus.conf" "$bus"
    printf 'output HEADLESS-1 resolution 1280x800 position 0,0\nxwayland enable\n' > "$dir/sway.conf"
    printf 'ignore-timeout=1\ndefault-timeout=0\nactions=1\nmax-visible=-1\n' > "$dir/mako.conf"
    cat > "$dir/waybar.json" <<JSON
{ "layer": "top", "position": "top", "height": 24, "modules-right": ["tray"], "tray": { "spacing": 4 } }
JSON
    chown -R 65534:65534 "$dir"
    : > "$dir/pids"
    start_daemon bus dbus-daemon --config-file="$dir/bus.conf" --nofork
    for _ in $(seq 1 50); do [ -S "$run_dir/bus" ] && break; sleep 0.1; done
    start_daemon sway env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        WLR_HEADLESS_OUTPUTS=1 sway -c "$dir/sway.conf"
    socket=
    for _ in $(seq 1 100); do
        socket=$(find "$run_dir" -maxdepth 1 -name 'wayland-*' -type s | head -n 1)
        [ -n "$socket" ] && break
        sleep 0.1
    done
    [ -n "$socket" ] || { echo "wayland-session.sh: sway did not start" >&2; cat "$dir/sway.log" >&2; exit 1; }
    start_notifier
    echo "WAYLAND_DISPLAY=$socket"
    echo "DBUS_SESSION_BUS_ADDRESS=$bus"
    ;;
panel)
    start_daemon waybar env WAYLAND_DISPLAY="$(wayland_socket)" waybar -c "$dir/waybar.json"
    wait_for_name org.kde.StatusNotifierWatcher
    ;;
panel-stop)
    stop_daemon waybar
    wait_until_gone org.kde.StatusNotifierWatcher
    ;;
notifier)
    start_notifier
    ;;
notifier-stop)
    stop_daemon mako
    wait_until_gone org.freedesktop.Notifications
    ;;
stop)
    if [ -f "$dir/pids" ]; then
        while read -r pid; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done < "$dir/pids"
        rm -f "$dir/pids"
    fi
    ;;
*)
    echo "wayland-session.sh: unknown command $command" >&2
    exit 2
    ;;
esac
