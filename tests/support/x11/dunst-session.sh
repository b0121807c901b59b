#!/usr/bin/env bash
# dunst as the desktop's notification server on an X display, on a private
# session bus, for end-to-end tests. dunst keeps every notification open until
# it is closed, and lets a test see what it got and click what it offers:
#
#   DIR/notified/ID/{appname,summary,body,urgency,desktop-entry}
#       written by dunst itself (a rule's script) for each notification shown
#   dunstctl history       the closed notifications (JSON, with their ids)
#   dunstctl count displayed|waiting
#   DIR/wanted + dunstctl context
#       dunst's context menu, whose chooser (its "dmenu" setting) is
#       DIR/choose.sh: it saves the menu to DIR/menu (one line per action of
#       every open notification: "#Label (summary) [ID,KEY]") and picks the
#       line that contains the text in DIR/wanted, e.g. "[12,default]"; none
#       when the file is empty.
#
#   dunst-session.sh start DIR OWNER_PID   (DISPLAY set) prints
#                                          DBUS_SESSION_BUS_ADDRESS=... once
#                                          dunst is on the bus; everything ends
#                                          when OWNER_PID does
#   dunst-session.sh stop DIR              stops everything it started
#
# The bus and dunst may take up to $VIGITRAY_DESKTOP_READY_SECONDS (90) to
# come up. When one does not, the reason goes to standard error with the
# last lines of their logs (DIR/*.log), and what was started is stopped.
set -euo pipefail
. "$(dirname "$(readlink -f "$0")")/../session-bus.sh"

command=$1 dir=$2
bus=unix:path=$dir/bus

start_daemon() {
    local name=$1; shift
    setsid "$@" >"$dir/$name.log" 2>&1 < /dev/null &
    echo $! >> "$dir/pids"
    echo $! > "$dir/$name.pid"
}

running() { [ -f "$dir/$1.pid" ] && kill -0 "$(cat "$dir/$1.pid")" 2>/dev/null; }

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
    owner=$3
    [ -n "${DISPLAY:-}" ] || { echo "dunst-session.sh: no DISPLAY" >&2; exit 1; }
    mkdir -p "$dir/notified"
    write_bus_config "$dir/bus.conf" "$bus"
    cat > "$dir/record.sh" <<SH
#!/bin/sh
out="$dir/notified/\$DUNST_ID"
mkdir -p "\$out.new"
printf '%s' "\$DUNST_APP_NAME" > "\$out.new/appname"
printf '%s' "\$DUNST_SUMMARY" > "\$out.new/summary"
printf '%s' "\$DUNST_BODY" > "\$out.new/body"
printf '%s' "\$DUNST_URGENCY" > "\$out.new/urgency"
printf '%s' "\$DUNST_DESKTOP_ENTRY" > "\$out.new/desktop-entry"
mv "\$out.new" "\$out"
SH
    cat > "$dir/choose.sh" <<SH
#!/bin/sh
cat > "$dir/menu.new"
mv "$dir/menu.new" "$dir/menu"
wanted=\$(cat "$dir/wanted" 2>/dev/null || true)
[ -n "\$wanted" ] && grep -F -- "\$wanted" "$dir/menu" | head -n 1
exit 0
SH
    chmod 755 "$dir/record.sh" "$dir/choose.sh"
    cat > "$dir/dunstrc" <<INI
[global]
    notification_limit = 0
    history_length = 1000
    idle_threshold = 0
    sort = no
    stack_duplicates = false
    font = DejaVu Sans 8
    width = 400
    origin = bottom-right
    offset = 0x0
    dmenu = $dir/choose.sh
[record]
    appname = "*"
    script = $dir/record.sh
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
INI
    : > "$dir/pids"
    fail() {
        echo "dunst-session.sh: $*" >&2
        log_tails "$dir" >&2
        stop_all
        exit 1
    }
    # A crashed test leaves nothing behind.
    setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; exec bash "$2" stop "$3"' \
        watchdog "$owner" "$(readlink -f "$0")" "$dir" >/dev/null 2>&1 < /dev/null &
    echo $! > "$dir/watchdog.pid"
    start_daemon bus dbus-daemon --config-file="$dir/bus.conf" --nofork
    bus_up() { [ -S "$dir/bus" ] && name_on_bus "$bus" org.freedesktop.DBus || ! running bus; }
    wait_until "$ready_seconds" bus_up && running bus \
        || fail "the session bus (dbus-daemon) did not come up within $ready_seconds s"
    export DBUS_SESSION_BUS_ADDRESS=$bus
    start_daemon dunst dunst -config "$dir/dunstrc"
    dunst_up() { name_on_bus "$bus" org.freedesktop.Notifications || ! running dunst; }
    wait_until "$ready_seconds" dunst_up && name_on_bus "$bus" org.freedesktop.Notifications \
        || { running dunst || fail "dunst ended before it appeared on the bus"
             fail "dunst did not appear on the bus within $ready_seconds s"; }
    echo "DBUS_SESSION_BUS_ADDRESS=$bus"
    ;;
stop)
    stop_all
    ;;
*)
    echo "dunst-session.sh: unknown command $command" >&2
    exit 2
    ;;
esac
