# Sourced by the long-running scripts (soak.sh, bench-idle.sh): a work
# directory whose processes and Nagios sandbox go when the script ends, a
# free loopback port, and a private X server with a tray host.
# Expects $sandbox (the sandbox script); sets $work, $pids and $display.

work=$(mktemp -d "/tmp/vigitray-${1:-run}-XXXXXX")
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$sandbox" stop "$work/nagios" >/dev/null 2>&1 || true
    wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

start_desktop() {
    for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }; done
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
    DISPLAY=$display trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
}
