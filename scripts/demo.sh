#!/usr/bin/env bash
# Shows Vigitray at work without a Nagios server of your own: starts a real
# Nagios 4 on 127.0.0.1 (the sandbox the tests use) with a handful of hosts and
# services whose states change about every minute, and vigitray with one
# profile pointing at it, in a settings directory of its own. Your own
# settings and passwords are never read or touched. Ctrl-C (or Exit in the
# tray icon's menu) stops everything.
#
# Usage: scripts/demo.sh [--check] [--build-dir DIR]
#   --check      run headless on a private X server with a tray host for about
#                two minutes, verify that the icon docks in the tray and that
#                alerts are raised, quit through the tray menu, exit 0 if all
#                went well.
#   --build-dir  where vigitray is built (default: build, or $VIGITRAY_BUILD_DIR);
#                it is built there first when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

check=0
build=${VIGITRAY_BUILD_DIR:-build}
while [ $# -gt 0 ]; do
    case "$1" in
        --check) check=1; shift ;;
        --build-dir) build=${2:?--build-dir needs a directory}; shift 2 ;;
        -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "Unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done

sandbox=tests/support/nagios/nagios-sandbox.sh
check_seconds=${DEMO_CHECK_SECONDS:-120}
flip_seconds=${DEMO_FLIP_SECONDS:-60}

say() { echo "demo: $*"; }
fail() { echo "demo: FAILED: $*" >&2; exit 1; }

# --- What the demo needs ----------------------------------------------------
needed=(/usr/sbin/nagios4 /usr/sbin/lighttpd python3)
if [ "$check" = 1 ] || [ -z "${DISPLAY:-}" ]; then
    needed+=(Xvfb trayer xwininfo xdotool)
fi
missing=0
for tool in "${needed[@]}"; do command -v "$tool" >/dev/null 2>&1 || missing=1; done
if [ "$missing" = 1 ]; then
    say "installing the packages the demo needs (a local Nagios, an X server, a tray host)"
    bash scripts/install-deps.sh --tests
fi
if [ ! -x "$build/src/vigitray" ]; then
    say "building vigitray in $build"
    [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target vigitray -j"$(nproc)"
fi

# --- Clean-up on every way out ----------------------------------------------
work=$(mktemp -d /tmp/vigitray-demo-XXXXXX)
chmod 755 "$work"
app=""
flipper_pid=""
x_pids=()
keep_work=0
cleanup() {
    trap - EXIT INT TERM HUP
    [ -n "$flipper_pid" ] && kill "$flipper_pid" 2>/dev/null || true
    if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
        kill "$app" 2>/dev/null || true
    fi
    "$sandbox" stop "$work/nagios" >/dev/null 2>&1 || true
    for pid in "${x_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ "$keep_work" = 1 ]; then
        say "logs kept in $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'echo; say "stopping"; exit 130' INT TERM HUP

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# --- A real Nagios on loopback ----------------------------------------------
port=$(free_port)
say "starting a local Nagios 4 on 127.0.0.1:$port"
"$sandbox" start "$work/nagios" --port "$port" --owner-pid $$ >"$work/sandbox.log" 2>&1 \
    || { cat "$work/sandbox.log" >&2; fail "the Nagios sandbox did not start"; }
# One problem from the start, so the very first poll has something to say.
"$sandbox" set-service "$work/nagios" web01 HTTP CRITICAL >/dev/null

# --- An X display with a tray -----------------------------------------------
display=${DISPLAY:-}
if [ "$check" = 1 ] || [ -z "$display" ]; then
    # The X server, the tray host and vigitray also get SIGTERM should this
    # script be killed outright.
    setpriv --pdeathsig TERM Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp \
        5>"$work/display" >/dev/null 2>&1 </dev/null &
    x_pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    display=":$(head -n1 "$work/display")"
    DISPLAY=$display setpriv --pdeathsig TERM trayer --edge top --align right --widthtype request --height 24 \
        >/dev/null 2>&1 </dev/null &
    x_pids+=($!)
    for _ in $(seq 100); do
        DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"panel": ("panel" "trayer")' && break
        sleep 0.1
    done
    sleep 0.5
    if [ "$check" = 0 ]; then
        say "no desktop found: started a private X server on $display with a tray host"
        say "(nothing will be visible on this machine's screen; --check shows what happens)"
    fi
fi

# --- Settings of the demo's own ---------------------------------------------
# A home of its own: the settings file, the sounds and the credential store
# are all the demo's. The sandbox's pages need no password, so the profile
# needs none either, and no credential store is asked (there is no session
# bus for it: DBUS_SESSION_BUS_ADDRESS points nowhere).
home="$work/home"
mkdir -p "$home/.config/Morrowick"
cat >"$home/.config/Morrowick/Vigitray.conf" <<EOF
[CommonSettings]
AvoidOverlappingMessages=true
DisableLocalization=false
DisableAutoUpdate=true
NumMenuOnLMK=0

[NagiosServers]
1\\ProfileName=Demo Nagios
1\\ServerAddress=127.0.0.1
1\\HTTPPort=$port
1\\RequestPeriod=10
1\\AutoClose=true
1\\AutoCloseTime=1
1\\UseSrvUnknStat=true
size=1
EOF

# --- States that keep changing ----------------------------------------------
flipper() {
    local s=$sandbox d=$work/nagios
    local steps=(
        "set-host|Mail Server|DOWN"
        "set-service|web01|HTTP|OK;set-service|DB-Primary|MySQL|WARNING"
        "set-host|Mail Server|UP;set-service|R+D Lab|Disk Usage|CRITICAL"
        "set-service|DB-Primary|MySQL|OK;set-host|Core Switch|DOWN"
        "set-host|Branch Office|DOWN;set-service|web01|HTTP|CRITICAL"
        "set-host|Core Switch|UP;set-host|Branch Office|UP;set-service|R+D Lab|Disk Usage|OK"
    )
    sleep 20
    local i=0
    while true; do
        local step=${steps[$((i % ${#steps[@]}))]}
        IFS=';' read -r -a changes <<<"$step"
        for change in "${changes[@]}"; do
            IFS='|' read -r -a words <<<"$change"
            "$s" "${words[0]}" "$d" "${words[@]:1}" || true
        done
        i=$((i + 1))
        sleep "$flip_seconds"
    done >>"$work/flipper.log" 2>&1
}
flipper &
flipper_pid=$!

# --- Vigitray -----------------------------------------------------------------
# Its debug lines are logged too: the check reads the session's end from them.
env HOME="$home" XDG_CONFIG_HOME="$home/.config" DISPLAY="$display" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_LOGGING_RULES="${QT_LOGGING_RULES:-vigitray.*.debug=true}" \
    setpriv --pdeathsig TERM "$build/src/vigitray" >"$work/vigitray.log" 2>&1 </dev/null &
app=$!

if [ "$check" = 0 ]; then
    say "vigitray is running in the system tray (settings: $home/.config/Morrowick/Vigitray.conf)"
    say "hosts and services of the local Nagios change about every ${flip_seconds}s; popups and sounds follow."
    say "left-click the tray icon for the list of problems; Ctrl-C or Exit in its menu stops the demo."
    say "Nagios pages: http://127.0.0.1:$port/nagios/cgi-bin/status.cgi"
    set +e
    wait "$app"
    status=$?
    set -e
    app=""
    if [ "${#x_pids[@]}" -gt 0 ]; then
        say "vigitray ended (exit code $status); stopping the local Nagios, the X server and the tray host"
    else
        say "vigitray ended (exit code $status); stopping the local Nagios"
    fi
    exit 0
fi

# --- The check ----------------------------------------------------------------
keep_work=1
x() { DISPLAY=$display "$@"; }

# The icon is in the tray once a vigitray window sits inside trayer's panel.
icon_geometry() { x bash tests/support/tray-icon-geometry.sh; }
geometry=""
for _ in $(seq 300); do
    kill -0 "$app" 2>/dev/null || { tail -20 "$work/vigitray.log" >&2; fail "vigitray ended early"; }
    geometry=$(icon_geometry)
    [ -n "$geometry" ] && break
    sleep 0.1
done
[ -n "$geometry" ] || fail "the icon did not appear in the tray"
say "icon docked in the tray ($geometry)"

popup_titles() { x xwininfo -root -tree 2>/dev/null | grep -c '"Vigitray: change of status"' || true; }
start=$(date +%s)
alerts_seen=0
max_open=0
while [ $(( $(date +%s) - start )) -lt "$check_seconds" ]; do
    kill -0 "$app" 2>/dev/null || { tail -20 "$work/vigitray.log" >&2; fail "vigitray ended during the run"; }
    open=$(popup_titles)
    [ "$open" -gt "$max_open" ] && max_open=$open
    [ "$open" -gt 0 ] && alerts_seen=1
    sleep 2
done
[ "$alerts_seen" = 1 ] || fail "no alert window appeared within ${check_seconds}s"
say "alerts raised: popup windows seen (at most $max_open open at once)"

# Quit as a user would: right-click the icon, then the last entry (Exit).
read -r size pos <<<"$geometry"
w=${size%%x*}; rest=${size#*x}; h=${rest%%+*}
pos=${pos#+}; ix=${pos%%+*}; iy=${pos#*+}
x xdotool mousemove $((ix + w / 2)) $((iy + h / 2)) click 3
sleep 1
x xdotool key Up Return
for _ in $(seq 150); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
    fail "vigitray did not quit from its tray menu"
fi
set +e
wait "$app"
status=$?
set -e
app=""
[ "$status" = 0 ] || fail "vigitray quit with exit code $status"
grep -q 'STOP session for "Demo Nagios"' "$work/vigitray.log" || fail "the session did not stop on quitting"
keep_work=0
say "check passed: icon in the tray, alerts raised, quit from the tray menu"
