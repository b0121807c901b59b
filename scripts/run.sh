#!/usr/bin/env bash
# Installs what Vigitray needs, builds it and starts it in the system tray.
#
# One Vigitray runs per user and settings file; the program itself sees to
# it: started again, it opens the running one's configuration window and ends
# with exit code 0. Other users' Vigitray do not matter.
#
# On a desktop the program is started in the background and keeps running
# after this script. Without a desktop (no DISPLAY) a private X server and a
# tray host are started for it and this script stays in the foreground:
# Exit in the tray icon's menu, Ctrl-C, or the end of the program stops all
# three.
#
# Usage: scripts/run.sh [--program FILE]
#   --program FILE  start FILE, a vigitray built elsewhere, instead of
#                   building one into build/
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

program=""
while [ $# -gt 0 ]; do
    case "$1" in
        --program) program=${2:?--program needs a file}; shift 2 ;;
        -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "Unknown option: $1 (try --help)" >&2; exit 2 ;;
    esac
done

# Without a desktop, also a private X server and a tray host; nothing else.
if [ -z "${DISPLAY:-}" ]; then
    bash scripts/install-deps.sh --x-session
else
    bash scripts/install-deps.sh
fi
if [ -z "$program" ]; then
    # The program alone (and its compressed manual page, for cmake --install):
    # the tests are the test command's business.
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVIGITRAY_TESTS=OFF >/dev/null
    cmake --build build --target vigitray vigitray_documents -j"$(nproc)"
    program=build/src/vigitray
fi

if [ -n "${DISPLAY:-}" ]; then
    setsid "$program" </dev/null >/dev/null 2>&1 &
    echo "Vigitray started (pid $!). Its icon is in the system tray; right-click it for the menu."
    echo "(If it was running already, its configuration window opens instead.)"
    exit 0
fi

# --- A private X server and tray host that live as long as the program ------
work=$(mktemp -d "${TMPDIR:-/tmp}/vigitray-run-XXXXXX")
app="" trayer="" xvfb=""
stop_all() {
    trap - EXIT INT TERM HUP
    for pid in $app $trayer $xvfb; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop_all EXIT
trap 'echo; echo "Stopping Vigitray, its X server and tray host."; exit 130' INT TERM HUP

# Each one also gets SIGTERM should this script be killed outright.
setpriv --pdeathsig TERM Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp \
    5>"$work/display" >/dev/null 2>&1 </dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
    echo "The private X server (Xvfb) did not start." >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
setpriv --pdeathsig TERM trayer --edge top --align right --widthtype request --height 24 \
    >/dev/null 2>&1 </dev/null &
trayer=$!
for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"panel": ("panel" "trayer")' && break
    sleep 0.1
done
# Let trayer take the tray selection after mapping its panel.
sleep 0.5
echo "No desktop found: started a private X server on $DISPLAY with a tray host;"
echo "they end with Vigitray (Exit in its tray menu, or Ctrl-C here)."

# Its warnings and its own lines (a second start says what it did) reach the
# terminal; debug lines do not.
QT_LOGGING_RULES=${QT_LOGGING_RULES:-*.debug=false} setpriv --pdeathsig TERM "$program" </dev/null >/dev/null &
app=$!
echo "Vigitray started (pid $app)."
set +e
wait "$app"
status=$?
set -e
app=""
echo "Vigitray ended (exit code $status); stopping its X server and tray host."
exit "$status"
