#!/usr/bin/env bash
# Long run of vigitray against a real local Nagios 4 while host and service
# states keep flipping: three profiles polling every 10 s (plain HTTP with
# popups, HTTPS with tray messages, HTTP with filters), under a private X
# server with a tray host. Every SAMPLE seconds it records the program's
# resident memory (in all, its anonymous part, and of that the main heap and
# the other anonymous mappings), its open file descriptors and its top-level
# windows, and prints the change against the ten-minute mark at the end.
#
# Usage: scripts/soak.sh [MINUTES (60)] [SAMPLE_SECONDS (60)]
#   SOAK_PROFILES="2"   only some of the three profiles (numbers as above)
#   SOAK_BUILD=dir      a build directory of its own (default build/)
# Not part of the test command. Needs the test packages (scripts/install-deps.sh --tests).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

minutes=${1:-60}
sample=${2:-60}
build=${SOAK_BUILD:-build}
sandbox=tests/support/nagios/nagios-sandbox.sh

if [ ! -x "$build/src/vigitray" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target vigitray -j"$(nproc)"
fi

# shellcheck source=desktop-session.sh
source "$top/scripts/desktop-session.sh" soak
http_port=$(free_port)
https_port=$(free_port)

"$sandbox" start "$work/nagios" --port "$http_port" --https-port "$https_port" --owner-pid $$ >/dev/null
echo "Nagios sandbox on 127.0.0.1:$http_port (https $https_port)"

# Private X server and tray host.
start_desktop

# Settings of their own: never the user's, no credential store needed.
home="$work/home"
mkdir -p "$home/.config/Morrowick"
# The three profiles; SOAK_PROFILES picks some of them ("1 3", say) to tell
# which kind of polling a change in memory comes with.
profile_lines() {
    case $1 in
    1) cat <<EOF
ProfileName=Popups over HTTP
ServerAddress=127.0.0.1
HTTPPort=$http_port
RequestPeriod=10
AutoClose=true
AutoCloseTime=1
UseSrvUnknStat=true
EOF
    ;;
    2) cat <<EOF
ProfileName=Tray messages over HTTPS
ServerAddress=127.0.0.1
UseHTTPS=true
HTTPSPort=$https_port
RequestPeriod=10
DenySSLCert=false
UseTrayMessages=true
EOF
    ;;
    3) cat <<EOF
ProfileName=Filtered
ServerAddress=127.0.0.1
HTTPPort=$http_port
RequestPeriod=10
AutoClose=true
AutoCloseTime=1
AllExceptSpecifedHosts=false
OnlyListedHosts=true
HostsList=Mail Server, web01
UseFilterRegExpSrvcs=true
ServicesList=^Disk
EOF
    ;;
    esac
}
{
    cat <<EOF
[CommonSettings]
AvoidOverlappingMessages=true
DisableLocalization=false
DisableAutoUpdate=true
NumMenuOnLMK=0

[NagiosServers]
EOF
    n=0
    for p in ${SOAK_PROFILES:-1 2 3}; do
        n=$((n + 1))
        profile_lines "$p" | sed "s/^/$n\\\\/"
    done
    echo "size=$n"
} >"$home/.config/Morrowick/Vigitray.conf"

env HOME="$home" XDG_CONFIG_HOME="$home/.config" DISPLAY="$display" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_LOGGING_RULES="*.debug=false" \
    "$build/src/vigitray" >"$work/vigitray.log" 2>&1 &
app=$!
pids+=($app)
sleep 3
kill -0 "$app" 2>/dev/null || { echo "vigitray did not start:"; cat "$work/vigitray.log"; exit 1; }

# States flip all the time: every 20 s one object changes.
flipper() {
    local hosts=("web01" "Mail Server" "R+D Lab" "Core Switch")
    local services=("web01|HTTP" "DB-Primary|MySQL" "Mail Server|SMTP" "R+D Lab|Disk Usage" "Branch Office|VPN Tunnel")
    local states=(CRITICAL WARNING UNKNOWN OK)
    local i=0
    while true; do
        local h=${hosts[$((i % ${#hosts[@]}))]}
        if [ $((i % 2)) = 0 ]; then "$sandbox" set-host "$work/nagios" "$h" DOWN; else "$sandbox" set-host "$work/nagios" "$h" UP; fi
        sleep 10
        local s=${services[$((i % ${#services[@]}))]}
        "$sandbox" set-service "$work/nagios" "${s%%|*}" "${s#*|}" "${states[$((i % ${#states[@]}))]}"
        sleep 10
        i=$((i + 1))
    done >/dev/null 2>&1
}
flipper &
pids+=($!)

windows() {
    DISPLAY=$display xwininfo -root -children 2>/dev/null | grep -c '"vigitray"' || true
}

# Anonymous memory of the main heap ([heap]) and of the other anonymous
# mappings (malloc arenas of other threads, large blocks, stacks).
anon_split() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { heap = ($6 == "[heap]"); anonmap = (NF == 5) }
         /^Anonymous:/ { if (heap) h += $2; else if (anonmap) m += $2 }
         END { printf "%d %d\n", h, m }' "/proc/$1/smaps"
}

# Resident memory in all, and its private (anonymous) part: the rest is
# library code paged in as more of it gets used.
printf '%8s %10s %10s %10s %10s %6s %8s\n' minute rss_kib anon_kib heap_kib mmap_kib fds windows | tee "$work/samples.txt"
end=$(( $(date +%s) + minutes * 60 ))
start=$(date +%s)
while [ "$(date +%s)" -lt "$end" ]; do
    kill -0 "$app" 2>/dev/null || { echo "vigitray died:"; tail -20 "$work/vigitray.log"; exit 1; }
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$app/status")
    anon=$(awk '/^RssAnon/ {print $2}' "/proc/$app/status")
    fds=$(ls "/proc/$app/fd" | wc -l)
    minute=$(awk -v now="$(date +%s)" -v start="$start" 'BEGIN { printf "%.1f", (now - start) / 60 }')
    read -r heap mmap < <(anon_split "$app")
    printf '%8s %10s %10s %10s %10s %6s %8s\n' "$minute" "$rss" "$anon" "$heap" "$mmap" "$fds" "$(windows)" | tee -a "$work/samples.txt"
    # The mappings themselves at the ten-minute mark and at each sample, to
    # tell at the end where the anonymous memory went.
    if [ ! -e "$work/smaps-10" ] && awk -v m="$minute" 'BEGIN { exit !(m >= 10) }'; then
        cp "/proc/$app/smaps" "$work/smaps-10"
    fi
    cp "/proc/$app/smaps" "$work/smaps-last"
    sleep "$sample"
done

echo
echo "Samples: $work/samples.txt"
awk 'NR > 1 { m = $1; if (m >= 10 && !base) { base = 1; r0 = $2; a0 = $3; f0 = $6; t0 = m } r = $2; a = $3; f = $6 }
     END {
        if (!base) { print "Run shorter than ten minutes: no comparison."; exit 0 }
        printf "From minute %.1f to the end: resident %+.1f %% (%d -> %d KiB), anonymous %+.1f %% (%d -> %d KiB), descriptors %+.1f %% (%d -> %d)\n",
               t0, (r - r0) * 100 / r0, r0, r, (a - a0) * 100 / a0, a0, a, (f - f0) * 100 / f0, f0, f
     }' "$work/samples.txt"
if [ -e "$work/smaps-10" ]; then
    echo
    echo "Where the anonymous memory changed from minute ten to the end:"
    python3 "$top/tools/anon-growth.py" "$work/smaps-10" "$work/smaps-last"
fi
