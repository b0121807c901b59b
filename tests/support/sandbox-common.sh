# Helpers shared by the sandbox scripts (nagios/nagios-sandbox.sh,
# icinga2/icinga2-sandbox.sh, alertmanager/alertmanager-sandbox.sh); sourced,
# never run. The sourcing script sets
# `me` (its name, for messages) first.

die() {
    echo "$me: $*" >&2
    exit 1
}

# The head comment of the sourcing script.
help_text() {
    awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"
}

usage() {
    help_text >&2
    exit 2
}

# Is PID alive and running the given program with DIR in its command line?
# Guards every kill against a recycled PID.
is_our_process() {
    local pid=$1 what=$2 dir=$3 cmdline
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    [[ -r /proc/$pid/cmdline ]] || return 1
    cmdline=$(tr '\0' ' ' 2>/dev/null </proc/"$pid"/cmdline) || return 1
    [[ $cmdline == *"$what"* && $cmdline == *"$dir"* ]]
}

read_pid() {
    local f=$1 pid=""
    if [[ -r $f ]]; then
        read -r pid <"$f" || true
    fi
    printf '%s' "${pid:-}"
}

# Sends SIGTERM, waits up to SECONDS (10 by default), then SIGKILL; returns
# when the process is gone.
terminate() {
    local pid=$1 tenths=$((${2:-10} * 10)) i
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((i = 0; i < tenths; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        # A zombie child of ours counts as gone.
        [[ $(awk '{print $3}' /proc/"$pid"/stat 2>/dev/null) == Z ]] && return 0
        sleep 0.1
    done
    echo "$me: process $pid did not stop after SIGTERM, killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    echo "$me: process $pid is still there" >&2
    return 1
}

# Stops the watchdog of the sandbox in DIR, unless the caller is that
# watchdog (SANDBOX_WATCHDOG_PID).
stop_watchdog() {
    local dir=$1 pid rc=0
    pid=$(read_pid "$dir/watchdog.pid")
    if [[ -n $pid && $pid != "${SANDBOX_WATCHDOG_PID:-}" ]] && is_our_process "$pid" "watch" "$dir"; then
        terminate "$pid" || rc=1
    fi
    rm -f "$dir/watchdog.pid"
    return $rc
}

# A daemon's helper processes leave with it: waits up to 5 s for the command
# LIST (called with ARG) to name none, then terminates those it still names.
terminate_stragglers() {
    local list=$1 arg=$2 i p rc=0
    for ((i = 0; i < 50; i++)); do
        [[ -z $("$list" "$arg") ]] && break
        sleep 0.1
    done
    for p in $("$list" "$arg"); do
        terminate "$p" || rc=1
    done
    return $rc
}

# The watchdog's loop: once OWNER has gone, stop the sandbox in DIR with
# cmd_stop (the sourcing script's) and remove DIR if it holds MARKER.
watch_owner() {
    local dir=$1 owner=$2
    trap 'exit 0' TERM
    while kill -0 "$owner" 2>/dev/null; do
        sleep 1 &
        wait $! || true
    done
    echo "$me: owner $owner has gone, stopping the sandbox in $dir"
    SANDBOX_WATCHDOG_PID=$$ cmd_stop "$dir" || true
    [[ -f $dir/$MARKER ]] && rm -rf "$dir"
    return 0
}

# A sandbox directory as an absolute path; only letters, digits and . _ + / -
# (it goes into configuration files unquoted). nagios-sandbox.sh defines its
# own after sourcing this file.
sandbox_path() {
    local dir=$1
    [[ $dir =~ ^[A-Za-z0-9._+/-]+$ ]] || die "the sandbox path may hold only letters, digits and . _ + / -: $dir"
    [[ $dir == /* ]] || dir=$PWD/$dir
    printf '%s' "$dir"
}

# The arguments of `start DIR --port P [--owner-pid PID] [--timeout S]
# [--keep-state]`: sets the caller's dir, port, owner_pid, timeout and keep,
# which it declares local.
parse_start_arguments() {
    [[ $# -ge 1 ]] || usage
    dir=$(sandbox_path "$1")
    shift
    port="" owner_pid="" timeout=60 keep=0
    while [[ $# -gt 0 ]]; do
        case $1 in
        --port) port=${2:?--port needs a value}; shift 2 ;;
        --owner-pid) owner_pid=${2:?--owner-pid needs a value}; shift 2 ;;
        --timeout) timeout=${2:?--timeout needs a value}; shift 2 ;;
        --keep-state) keep=1; shift ;;
        *) usage ;;
        esac
    done
    [[ -z $owner_pid || $owner_pid =~ ^[0-9]+$ ]] || die "--owner-pid needs a number"
}
