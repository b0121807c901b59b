#!/usr/bin/env bash
# scripts/run.sh as a newcomer uses it on a machine without a desktop, run as
# root inside a fresh Debian 12 root (see support/fresh-root.sh, which gives
# it PID and mount namespaces of its own, so `ps` lists only what started
# here) while another user runs a process named vigitray:
#   - run.sh starts Vigitray all the same, on a private X server with a tray;
#   - a second run.sh opens the running one's configuration window, exits 0
#     and leaves nothing behind;
#   - Exit in the tray icon's menu ends the first run.sh with 0 and leaves no
#     Xvfb, trayer or other process of run.sh's;
#   - Vigitray, started as root with no runtime directory and no session bus,
#     printed nothing: run.sh's own lines are all there is.
# Usage (inside the root): run-script-check.sh VIGITRAY-PROGRAM
set -euo pipefail
program=${1:?usage: run-script-check.sh VIGITRAY-PROGRAM}
cd /src

say() { echo "run-script-check: $*"; }
fail() {
    echo "run-script-check: FAILED: $*" >&2
    for log in /tmp/run-*.log; do
        [ -e "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    [ -z "${display:-}" ] || { echo "--- windows on $display" >&2; DISPLAY=$display xwininfo -root -tree >&2 2>/dev/null; }
    echo "--- processes" >&2
    ps -eo pid,ppid,user,args >&2
    exit 1
}
# Waits up to about a minute for a condition (a command) to hold.
wait_for() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Settings of a user who has configured one server already: the start shows
# no dialog. Nobody answers on that port.
mkdir -p /root/.config/Morrowick
cat >/root/.config/Morrowick/Vigitray.conf <<'EOF'
[CommonSettings]
DisableAutoUpdate=true
DisableLocalization=true

[NagiosServers]
1\ProfileName=Office
1\ServerAddress=127.0.0.1
1\HTTPPort=9
1\RequestPeriod=600
size=1
EOF

# --- Another user's process named vigitray -----------------------------------
mkdir -p /tmp/other
cp /bin/sleep /tmp/other/vigitray
chmod 755 /tmp/other /tmp/other/vigitray
setpriv --reuid=65534 --regid=65534 --clear-groups /tmp/other/vigitray 3600 &
other=$!
other_runs() { [ "$(ps -o user=,comm= -p "$other" | awk '{print $1, $2}')" = "nobody vigitray" ]; }
wait_for other_runs || fail "the other user's process named vigitray did not start"
say "another user runs a process named vigitray (pid $other)"

# --- The first start ------------------------------------------------------------
env -u DISPLAY bash scripts/run.sh --program "$program" >/tmp/run-first.log 2>&1 &
first=$!
display=""
display_known() {
    kill -0 "$first" 2>/dev/null || fail "run.sh ended at once"
    display=$(sed -n 's/.*private X server on \(:[0-9]*\) with.*/\1/p' /tmp/run-first.log)
    [ -n "$display" ]
}
wait_for display_known || fail "run.sh started no X server"
x() { DISPLAY=$display "$@"; }

# The icon is in the tray once a vigitray window sits inside trayer's panel.
icon_geometry() { x bash tests/support/tray-icon-geometry.sh; }
geometry=""
docked() { kill -0 "$first" 2>/dev/null || fail "run.sh ended early"; geometry=$(icon_geometry); [ -n "$geometry" ]; }
wait_for docked || fail "the icon did not appear in the tray"
grep -q "already running" /tmp/run-first.log && fail "run.sh refused to start"
say "run.sh started Vigitray on $display; its icon is in the tray ($geometry)"

# --- A second start: the program's own rule -------------------------------------
set +e
timeout 120 env -u DISPLAY bash scripts/run.sh --program "$program" >/tmp/run-second.log 2>&1
status=$?
set -e
[ "$status" = 0 ] || fail "the second run.sh ended with $status"
grep -q "Vigitray is already running; its configuration window has been opened." /tmp/run-second.log \
    || fail "the second start did not hand over to the running one"
config_window_shown() { x xwininfo -root -tree 2>/dev/null | grep -q '"Vigitray": ("vigitray" '; }
wait_for config_window_shown || fail "the running one's configuration window did not open"
[ "$(pgrep -cx Xvfb)" = 1 ] || fail "the second start left its X server running"
[ "$(pgrep -cx trayer)" = 1 ] || fail "the second start left its tray host running"
say "a second run.sh opened the running one's configuration window, exited 0 and left nothing behind"

# --- Exit in the tray menu --------------------------------------------------------
read -r size pos <<<"$geometry"
w=${size%%x*}; rest=${size#*x}; h=${rest%%+*}
pos=${pos#+}; ix=${pos%%+*}; iy=${pos#*+}
# The menu is the one override-redirect window of vigitray's of the plain
# type: the icon's is marked as an override window, a tray message's as a
# tool tip.
menu=""
menu_open() {
    local id
    for id in $(x xdotool search --onlyvisible --classname vigitray 2>/dev/null); do
        x xwininfo -id "$id" 2>/dev/null | grep -q "Override Redirect State: yes" || continue
        if [ "$(x xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null)" = "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL" ]; then
            menu=$id
            return 0
        fi
    done
    return 1
}
# A tray message points at the icon's centre and may cover its lower half: the
# click goes to the upper edge.
x xdotool mousemove $((ix + w / 2)) $((iy + 3)) click 3
wait_for menu_open || fail "the tray menu did not open"
# Exit is the last entry: a click just above the menu's lower edge.
read -r mx my mw mh < <(x xwininfo -id "$menu" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
say "tray menu open at ${mw}x${mh}+${mx}+${my}; clicking Exit"
# The X server may be gone before xdotool has finished: that is the point.
x xdotool mousemove $((mx + mw / 2)) $((my + mh - 10)) click 1 2>/dev/null || true
ended() { ! kill -0 "$first" 2>/dev/null; }
wait_for ended || fail "run.sh did not end after Exit in the tray menu"
set +e
wait "$first"
status=$?
set -e
[ "$status" = 0 ] || fail "run.sh ended with $status after Exit"
grep -q "Vigitray ended (exit code 0)" /tmp/run-first.log || fail "run.sh did not see Vigitray end"
others=$(grep -vE '^(All needed packages are installed\.|No desktop found: started a private X server on :[0-9]+ with a tray host;|they end with Vigitray \(Exit in its tray menu, or Ctrl-C here\)\.|Vigitray started \(pid [0-9]+\)\.|Vigitray ended \(exit code 0\); stopping its X server and tray host\.)$' \
    /tmp/run-first.log || true)
[ -z "$others" ] || fail "Vigitray printed at its start or end:
$others"

# Nothing of run.sh's is left: only this script, the namespace's first
# process, the other user's process and ps itself.
ps -eo pid=,ppid=,user=,comm=,args= >/tmp/processes
left=$(awk -v me=$$ -v other="$other" '$1 != 1 && $1 != me && $1 != other && !($2 == me && $4 == "ps")' /tmp/processes)
[ -z "$left" ] || fail "processes left behind after Exit:
$left"
other_runs || fail "the other user's process was touched"
kill "$other"
say "Exit in the tray menu ended Vigitray, its X server and tray host; nothing is left; Vigitray printed nothing"
