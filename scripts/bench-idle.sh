#!/usr/bin/env bash
# What vigitray costs at rest, and what a large set of problems costs in
# memory. Everything runs under a private X server with a tray host (trayer),
# a private PulseAudio with a null sink, and a local Nagios 4 whose states are
# fixed, so nothing changes while it measures:
#
#   idle CPU   500 hosts with 10 services each, 1 host down and 9 service
#              problems: CPU seconds the program uses in SECONDS (60) of quiet
#              after it has settled, with the default settings and with sounds
#              and flashing off.
#   memory     resident memory once the first poll has been announced, with
#              the same 10 problems and with 1,131 (74 hosts down, 1,057
#              service problems) on the same 500 hosts.
#
# Usage: scripts/bench-idle.sh [SECONDS (60)] [SETTLE_SECONDS (30)]
#   BENCH_BINARY=path   the program to measure (default: build-bench/src/vigitray,
#                       built in Release if missing); give an older build to compare
# Not part of the test command. Needs the test packages (scripts/install-deps.sh --tests).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

seconds=${1:-60}
settle=${2:-30}
binary=${BENCH_BINARY:-build-bench/src/vigitray}
sandbox=tests/support/nagios/nagios-sandbox.sh

if [ -z "${BENCH_BINARY:-}" ] && [ ! -x "$binary" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build-bench --target vigitray -j"$(nproc)" >/dev/null
fi
[ -x "$binary" ] || { echo "no program at $binary"; exit 1; }

# shellcheck source=desktop-session.sh
source "$top/scripts/desktop-session.sh" bench

# Private X server with a tray host, and a sound server that plays into nothing.
start_desktop
mkdir -p "$work/pulse"
env HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" XDG_CONFIG_HOME="$work/pulse" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent DISPLAY= \
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --load="module-null-sink sink_name=nullsink" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done
sleep 1

port=
start_nagios() { # HOSTS_DOWN SERVICE_PROBLEMS
    "$sandbox" stop "$work/nagios" >/dev/null 2>&1 || true
    rm -rf "$work/nagios"
    bench/nagios-objects.sh 500 10 "$1" "$2" >"$work/objects.cfg"
    port=$(free_port)
    "$sandbox" start "$work/nagios" --port "$port" --objects "$work/objects.cfg" --owner-pid $$ --timeout 300 >/dev/null
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
ticks_per_second=$(getconf CLK_TCK)

# One run: NAME and extra profile lines; prints "NAME cpu_s rss_kib".
run=0
measure() {
    local name=$1 extra=$2 home
    run=$((run + 1))
    home="$work/home-$run"
    mkdir -p "$home/.config/Morrowick" "$home/run"
    chmod 700 "$home/run"
    {
        # The general settings as the program writes them; only the update check is off.
        printf '[CommonSettings]\nAvoidOverlappingMessages=true\nDisableLocalization=false\n'
        printf 'DisableAutoUpdate=true\nNumMenuOnLMK=0\n\n[NagiosServers]\n'
        printf '1\\ProfileName=Bench\n1\\ServerAddress=127.0.0.1\n1\\HTTPPort=%s\n' "$port"
        printf '%s' "$extra" | sed 's/^/1\\/'
        printf 'size=1\n'
    } >"$home/.config/Morrowick/Vigitray.conf"
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" \
        PULSE_SERVER="unix:$work/pulse/native" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
        QT_LOGGING_RULES="*.debug=false" "$binary" >"$work/vigitray-$run.log" 2>&1 &
    local app=$!
    pids+=($app)
    local polls_before
    polls_before=$(grep -c 'status\.cgi' "$work/nagios/log/access.log" || true)
    sleep "$settle"
    (( $(grep -c 'status\.cgi' "$work/nagios/log/access.log" || true) > polls_before )) ||
        { echo "vigitray never asked the sandbox:"; tail -5 "$work/vigitray-$run.log"; exit 1; }
    kill -0 "$app" 2>/dev/null || { echo "vigitray ended:"; tail -5 "$work/vigitray-$run.log"; exit 1; }
    local before after rss
    before=$(cpu_ticks "$app")
    sleep "$seconds"
    after=$(cpu_ticks "$app")
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$app/status")
    kill "$app"
    wait "$app" 2>/dev/null || true
    awk -v n="$name" -v t=$((after - before)) -v hz="$ticks_per_second" -v r="$rss" \
        'BEGIN { printf "%-34s %10.2f %10d\n", n, t / hz, r }'
}

echo "Program: $binary"
printf '%-34s %10s %10s\n' run "cpu_s/${seconds}s" rss_kib
start_nagios 1 9
measure "10 problems, default settings" ""
measure "10 problems, sounds+flashing off" $'DisableSounds=true\nFlashesInTray=false\n'
start_nagios 74 1057
measure "1131 problems, default settings" ""
