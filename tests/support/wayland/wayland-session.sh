#!/usr/bin/env bash
# A private Wayland desktop for end-to-end tests: headless sway, mako as the
# notification server and, when asked, waybar as the StatusNotifierWatcher
# with its tray, all as the unprivileged user nobody (sway refuses root) on a
# private session bus that also lets the test's own user in.
#
#   wayland-session.sh start DIR [OWNER_PID]
#                                  prints WAYLAND_DISPLAY=... and
#                                  DBUS_SESSION_BUS_ADDRESS=... once mako is on the
#                                  bus; with OWNER_PID, everything ends when it does
#   wayland-session.sh panel DIR   starts waybar; returns once the watcher is on the bus
#   wayland-session.sh panel-stop DIR     stops waybar; returns once the watcher has left the bus
#   wayland-session.sh notifier DIR       starts mako again; returns once it is on the bus
#   wayland-session.sh notifier-stop DIR  stops mako; returns once it has left the bus
#   wayland-session.sh stop DIR    stops everything it started
#
# Each part may take up to $VIGITRAY_DESKTOP_READY_SECONDS (90) to come up.
# When one does not, the reason goes to standard error with the last lines
# of every part's log (DIR/*.log), and a failed start stops what it started.
set -euo pipefail
. "$(dirname "$(readlink -f "$0")")/../session-bus.sh"

command=$1 dir=$2
run_dir=$dir/run
bus=unix:path=$run_dir/bus
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups
    env -i PATH=/usr/bin:/bin HOME="$dir/home" XDG_RUNTIME_DIR="$run_dir" DBUS_SESSION_BUS_ADDRESS="$bus"
    NO_AT_BRIDGE=1)

on_bus() { name_on_bus "$bus" "$1"; }
off_bus() { ! name_on_bus "$bus" "$1"; }

# Says why a part is missing, with the logs, and ends the script (and the
# session too while starting it).
fail() {
    echo "wayland-session.sh: $*" >&2
    log_tails "$dir" >&2
    [ "$command" != start ] || stop_all
    exit 1
}

# Whether the daemon noted as NAME is still running, for waits that give up
# early when it has ended.
running() { [ -f "$dir/$1.pid" ] && kill -0 "$(cat "$dir/$1.pid")" 2>/dev/null; }

# Waits for NAME to appear on the bus while the daemon PART runs.
wait_for_name() {
    local name=$1 part=$2
    appeared() { on_bus "$name" || ! running "$part"; }
    wait_until "$ready_seconds" appeared && on_bus "$name" && return 0
    running "$part" || fail "$part ended before $name appeared on the bus"
    fail "$name did not appear on the bus within $ready_seconds s"
}

wait_until_gone() {
    wait_until "$ready_seconds" off_bus "$1" || fail "$1 is still on the bus after $ready_seconds s"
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
    local socket
    socket=$(find "$run_dir" -maxdepth 1 -name 'wayland-*' -type s | head -n 1)
    [ -n "$socket" ] && basename "$socket"
}

start_notifier() {
    start_daemon mako env WAYLAND_DISPLAY="$(wayland_socket)" mako -c "$dir/mako.conf"
    wait_for_name org.freedesktop.Notifications mako
}

stop_all() {
    local watchdog
    watchdog=$(cat "$dir/watchdog.pid" 2>/dev/null || true)
    if [ -n "$watchdog" ] && [ "$watchdog" != $$ ]; then
        kill "$watchdog" 2>/dev/null || true
        rm -f "$dir/watchdog.pid"
    fi
    if [ -f "$dir/pids" ]; then
        while read -r pid; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done < "$dir/pids"
        rm -f "$dir/pids"
    fi
}

case "$command" in
start)
    owner=${3:-}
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
    if [ -n "$owner" ]; then
        # A test that crashes leaves nothing behind.
        setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; exec bash "$2" stop "$3"' \
            watchdog "$owner" "$(readlink -f "$0")" "$dir" >/dev/null 2>&1 < /dev/null &
        echo $! > "$dir/watchdog.pid"
    fi
    start_daemon bus dbus-daemon --config-file="$dir/bus.conf" --nofork
    bus_up() { [ -S "$run_dir/bus" ] && on_bus org.freedesktop.DBus || ! running bus; }
    wait_until "$ready_seconds" bus_up && running bus \
        || fail "the session bus (dbus-daemon) did not come up within $ready_seconds s"
    start_daemon sway env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        WLR_HEADLESS_OUTPUTS=1 sway -c "$dir/sway.conf"
    sway_up() { [ -n "$(wayland_socket)" ] || ! running sway; }
    wait_until "$ready_seconds" sway_up && [ -n "$(wayland_socket)" ] \
        || fail "sway did not open its Wayland socket within $ready_seconds s"
    socket=$run_dir/$(wayland_socket)
    start_notifier
    echo "WAYLAND_DISPLAY=$socket"
    echo "DBUS_SESSION_BUS_ADDRESS=$bus"
    ;;
panel)
    start_daemon waybar env WAYLAND_DISPLAY="$(wayland_socket)" waybar -c "$dir/waybar.json"
    wait_for_name org.kde.StatusNotifierWatcher waybar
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
    stop_all
    ;;
*)
    echo "wayland-session.sh: unknown command $command" >&2
    exit 2
    ;;
esac
