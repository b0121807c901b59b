#!/usr/bin/env bash
# Installs what Vigitray needs, builds it and starts it in the system tray.
# Without a desktop (no DISPLAY) it starts a private X server and tray host
# so the program can still be seen working.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# Without a desktop, also a private X server and a tray host; nothing else.
if [ -z "${DISPLAY:-}" ]; then
    bash scripts/install-deps.sh --x-session
else
    bash scripts/install-deps.sh
fi
# The program alone (and its compressed manual page, for cmake --install):
# the tests are the test command's business.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVIGITRAY_TESTS=OFF >/dev/null
cmake --build build --target vigitray vigitray_documents -j"$(nproc)"

if pgrep -x vigitray >/dev/null; then
    echo "Vigitray is already running."
    exit 0
fi

if [ -z "${DISPLAY:-}" ]; then
    display=:77
    if [ ! -e /tmp/.X11-unix/X77 ]; then
        Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        for _ in $(seq 50); do [ -e /tmp/.X11-unix/X77 ] && break; sleep 0.1; done
        DISPLAY=$display setsid trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
        sleep 1
    fi
    export DISPLAY=$display
    echo "No desktop found: started a private X server on $display with a tray host."
fi

setsid nohup build/src/vigitray >/dev/null 2>&1 < /dev/null &
echo "Vigitray started (pid $!). Its icon is in the system tray; right-click it for the menu."
