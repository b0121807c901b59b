#!/bin/bash
# A private, real Prometheus Alertmanager on loopback for tests, demos and
# benchmarks: Debian's prometheus-alertmanager with its configuration, its
# storage (silences, notification log) and its port inside one directory, off
# the cluster network, so several sandboxes can run side by side and none
# touches the system's own Alertmanager or /etc/prometheus.
#
# Usage:
#   alertmanager-sandbox.sh start DIR --port P [--owner-pid PID] [--timeout S] [--keep-state]
#   alertmanager-sandbox.sh stop DIR
#   alertmanager-sandbox.sh api DIR METHOD PATH [JSON-BODY]
#
# start    creates DIR (it must be empty or absent; its path may hold only
#          letters, digits and . _ + / -), writes a configuration without
#          receivers (one route to a receiver that sends nothing; an alert
#          InstanceDown inhibits the warnings of its instance), starts
#          prometheus-alertmanager on 127.0.0.1:P with its storage in DIR/data
#          and returns once its API answers. --keep-state starts an existing,
#          stopped sandbox in DIR again with what it stored (silences; alerts
#          live in memory only and must be posted again, as Prometheus does).
#          --owner-pid starts a watchdog that stops the sandbox and removes DIR
#          once that process has gone.
# stop     stops the daemon (and the watchdog) and waits until it is gone.
#          Stopping a sandbox that does not run is not an error; DIR stays.
# api      one request to the API (JSON body, if any, with its content type);
#          prints the answer's body, then a last line "HTTP <status>". Exits 0
#          whatever the status. Alerts are posted as Prometheus does:
#          `api DIR POST /api/v2/alerts '[{"labels":{...},"annotations":{...}}]'`;
#          the same labels with an `endsAt` in the past resolve one.
#
# Layout of DIR: alertmanager.yml, data/ (storage), log/alertmanager.log,
# alertmanager.pid, port, watchdog.pid.

set -euo pipefail
export PATH="/usr/sbin:/usr/bin:/sbin:/bin:${PATH:-}"
umask 022

ALERTMANAGER_BIN=${ALERTMANAGER_BIN:-/usr/bin/prometheus-alertmanager}
MARKER=.alertmanager-sandbox

me=${0##*/}

# die, help_text, usage, is_our_process, read_pid, terminate, watch_owner,
# sandbox_path, parse_start_arguments
# shellcheck source=../sandbox-common.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../sandbox-common.sh"

api_request() {
    local dir=$1 method=$2 path=$3 body=${4:-} port
    port=$(<"$dir/port")
    local args=(-sS -g -X "$method" --max-time 30 -w '\nHTTP %{http_code}\n')
    [[ -n $body ]] && args+=(-H 'Content-Type: application/json' --data-binary "$body")
    curl "${args[@]}" "http://127.0.0.1:$port$path"
}

answer_status() { tail -n 1 <<<"$1" | awk '{print $2}'; }

cmd_start() {
    local dir port owner_pid timeout keep
    parse_start_arguments "$@"
    [[ -x $ALERTMANAGER_BIN ]] || die "$ALERTMANAGER_BIN not found: install prometheus-alertmanager"
    command -v curl >/dev/null || die "curl not found"

    if [[ $keep == 1 ]]; then
        [[ -f $dir/$MARKER ]] || die "$dir is not an Alertmanager sandbox directory"
        local running
        running=$(read_pid "$dir/alertmanager.pid")
        ! is_our_process "$running" alertmanager "$dir" || die "the sandbox in $dir runs already"
        [[ -n $port ]] || port=$(<"$dir/port")
        [[ $port == "$(<"$dir/port")" ]] || die "--keep-state keeps the port $(<"$dir/port")"
    else
        [[ $port =~ ^[0-9]+$ ]] || die "--port needs a number"
        if [[ -e $dir ]]; then
            [[ -d $dir && -z $(ls -A "$dir") ]] || die "$dir exists and is not empty"
        fi
        mkdir -p "$dir/data" "$dir/log"
        touch "$dir/$MARKER"
        echo "$port" >"$dir/port"
        # No receiver sends anything; group_wait short so that nothing waits.
        cat >"$dir/alertmanager.yml" <<'CONFIG'
route:
  receiver: none
  group_wait: 1s
receivers:
  - name: none
inhibit_rules:
  - source_matchers: ['alertname="InstanceDown"']
    target_matchers: ['severity="warning"']
    equal: [instance]
CONFIG
    fi

    # A failed start below stops whatever came up.
    trap 'cmd_stop "$dir" >/dev/null 2>&1 || true' EXIT
    setsid "$ALERTMANAGER_BIN" --config.file="$dir/alertmanager.yml" --storage.path="$dir/data" \
        --web.listen-address="127.0.0.1:$port" --cluster.listen-address= \
        </dev/null >>"$dir/log/alertmanager.log" 2>&1 &
    echo $! >"$dir/alertmanager.pid"

    local deadline=$((SECONDS + timeout)) out="" code=""
    while :; do
        out=$(api_request "$dir" GET /api/v2/status 2>/dev/null) || true
        code=$(answer_status "$out")
        [[ $code == 200 ]] && break
        is_our_process "$(read_pid "$dir/alertmanager.pid")" alertmanager "$dir" ||
            die "prometheus-alertmanager exited: $(tail -n 5 "$dir/log/alertmanager.log")"
        ((SECONDS < deadline)) || die "the API did not answer within ${timeout}s (last: '${code:-nothing}'; see $dir/log)"
        sleep 0.2
    done

    if [[ -n $owner_pid ]]; then
        setsid bash "$0" watch "$dir" "$owner_pid" </dev/null >>"$dir/log/watchdog.log" 2>&1 &
        echo $! >"$dir/watchdog.pid"
    fi
    trap - EXIT
    echo "Alertmanager sandbox running in $dir"
    echo "  http://127.0.0.1:$port/api/v2/"
    echo "  prometheus-alertmanager PID $(read_pid "$dir/alertmanager.pid")"
}

cmd_stop() {
    [[ $# -eq 1 ]] || usage
    local dir pid rc=0
    dir=$(sandbox_path "$1")
    [[ -d $dir ]] || return 0
    [[ -f $dir/$MARKER ]] || die "$dir is not an Alertmanager sandbox directory"

    stop_watchdog "$dir" || rc=1

    pid=$(read_pid "$dir/alertmanager.pid")
    if is_our_process "$pid" alertmanager "$dir"; then
        terminate "$pid" 15 || rc=1
    fi
    rm -f "$dir/alertmanager.pid"
    return $rc
}

cmd_watch() {
    watch_owner "$@"
}

cmd_api() {
    [[ $# -ge 3 && $# -le 4 ]] || usage
    local dir
    dir=$(sandbox_path "$1")
    [[ -f $dir/$MARKER ]] || die "$dir is not an Alertmanager sandbox directory"
    shift
    api_request "$dir" "$@"
}

[[ $# -ge 1 ]] || usage
command=$1
shift
case $command in
start) cmd_start "$@" ;;
stop) cmd_stop "$@" ;;
watch) cmd_watch "$@" ;;
api) cmd_api "$@" ;;
-h | --help | help) help_text ;;
*) usage ;;
esac
