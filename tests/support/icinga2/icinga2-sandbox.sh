#!/bin/bash
# A private, real Icinga 2 on loopback for tests, demos and benchmarks:
# Debian's icinga2 daemon with its REST API, with every file, certificate and
# port inside one directory, so several sandboxes can run side by side and
# none of them touches the system's own Icinga 2 or /etc/icinga2.
#
# Usage:
#   icinga2-sandbox.sh start DIR --port P [--owner-pid PID] [--timeout S] [--keep-state]
#   icinga2-sandbox.sh stop DIR
#   icinga2-sandbox.sh set-host DIR HOST UP|DOWN [OUTPUT]
#   icinga2-sandbox.sh set-service DIR HOST SERVICE OK|WARNING|CRITICAL|UNKNOWN [OUTPUT]
#   icinga2-sandbox.sh api DIR [--as USER] METHOD PATH [JSON-BODY]
#   icinga2-sandbox.sh show DIR
#   icinga2-sandbox.sh password DIR USER
#
# start    creates DIR (it must be empty or absent; its path may hold only
#          letters, digits and . _ + / -), makes a CA of its own and a
#          certificate for the node, signed by it, valid for 127.0.0.1 and
#          localhost, writes the configuration, starts icinga2 with its API on
#          127.0.0.1:P and returns once the API answers and every host and
#          service has a first check result (UP or OK). --keep-state starts an
#          existing, stopped sandbox in DIR again with what Icinga saved
#          (states, acknowledgements, downtimes). --owner-pid starts a watchdog
#          that stops the sandbox and removes DIR once that process has gone.
#          The API users, each with a random password in DIR/users/NAME (mode
#          0600, never on a command line):
#            vigitray  objects/query/*, events/*, actions/* (what the program needs)
#            poller    the same without events/*: no event stream, polls only
#            limited   status/query only: may read the API's status, nothing else
#            sandbox   everything; used by this script itself
# stop     stops the daemon (and the watchdog) and waits until it is gone.
#          Stopping a sandbox that does not run is not an error; DIR stays.
# set-host / set-service
#          give the object a check result with that state now (through
#          /v1/actions/process-check-result) and make its own check report the
#          same from now on, so that a recheck keeps the state. OUTPUT is the
#          plugin output (one line); a fixed text for the state without it.
# api      one request to the API as the user "sandbox" (or USER); prints the
#          answer's body, then a last line "HTTP <status>". Exits 0 whatever the
#          status. A POST to /v1/objects/... is sent as a query (with
#          X-HTTP-Method-Override: GET).
# show     every host and service with its state, state type and handling.
# password prints the password of one of the users above.
#
# Objects (all in the zone "master", checked by the built-in "dummy" command
# with a 5-minute interval; every state is hard at once except where noted):
#   web01          ping, Disk Usage, HTTP
#   DB-Primary     ping, MySQL
#   Mail Server    ping, SMTP, IMAP (IMAP: max_check_attempts 3, so a
#                  problem is soft for its first two results)
#   R&D Lab        ping, HTTP
#
# Layout of DIR: etc/ (icinga2.conf and the objects), var/lib (the CA in
# var/lib/ca, the node's certificate in var/lib/certs, icinga2.state),
# var/log (icinga2.log, error.log), run/icinga2.pid, users/, ca-private/ (the
# CA's key, where Icinga does not look), ca.crt (a copy of
# the CA's certificate, for clients), foreign-ca.crt (an unrelated CA, for
# clients that must refuse the server), port, watchdog.pid.

set -euo pipefail
export PATH="/usr/sbin:/usr/bin:/sbin:/bin:${PATH:-}"
umask 022

ICINGA2_BIN=${ICINGA2_BIN:-/usr/sbin/icinga2}
MARKER=.icinga2-sandbox
NODE_NAME=vigitray-sandbox

me=${0##*/}

# die, help_text, usage, is_our_process, read_pid, terminate, watch_owner,
# sandbox_path, parse_start_arguments
# shellcheck source=../sandbox-common.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../sandbox-common.sh"

# The daemon's processes: icinga2 forks a worker and a process spawner; all
# carry the sandbox's configuration path in their command line.
daemon_pids() {
    local dir=$1 p cmdline
    for p in /proc/[0-9]*; do
        p=${p#/proc/}
        cmdline=$(tr '\0' ' ' 2>/dev/null </proc/"$p"/cmdline) || continue
        [[ $cmdline == *icinga2*"-c $dir/etc/icinga2.conf"* ]] && echo "$p"
    done
    return 0
}

json_string() {
    python3 -c 'import json, sys; sys.stdout.write(json.dumps(sys.argv[1]))' "$1"
}

defines() {
    local dir=$1
    printf '%s\n' -DConfigDir="$dir/etc" -DZonesDir="$dir/etc/zones.d" -DDataDir="$dir/var/lib" \
        -DLogDir="$dir/var/log" -DCacheDir="$dir/var/cache" -DSpoolDir="$dir/var/spool" \
        -DInitRunDir="$dir/run" -DRunAsUser="$(id -un)" -DRunAsGroup="$(id -gn)" -DNodeName="$NODE_NAME"
}

# One API request as the user "sandbox": the password goes to curl on its
# standard input, never on a command line. Prints the body, then "HTTP <code>".
api_request() {
    local dir=$1 method=$2 path=$3 body=${4:-} port password
    local user=${API_USER:-sandbox}
    port=$(<"$dir/port")
    password=$(<"$dir/users/$user")
    local args=(-sS -o - -w '\nHTTP %{http_code}\n' --max-time 30 --cacert "$dir/ca.crt"
        -H 'Accept: application/json' -X "$method" -K -)
    # A query's filter and attributes travel in a POST's body.
    [[ $path == /v1/objects/* && $method == POST && ${QUERY:-1} == 1 ]] && args+=(-H 'X-HTTP-Method-Override: GET')
    if [[ -n $body ]]; then
        args+=(-H 'Content-Type: application/json' --data-binary @"$dir/run/request.$$")
        printf '%s' "$body" >"$dir/run/request.$$"
    fi
    local rc=0
    printf 'user = "%s:%s"\n' "$user" "$password" |
        curl "${args[@]}" "https://127.0.0.1:$port$path" || rc=$?
    rm -f "$dir/run/request.$$"
    return $rc
}

# The status of an api_request's output, and its body.
answer_status() { tail -n 1 <<<"$1" | awk '{print $2}'; }
answer_body() { sed '$d' <<<"$1"; }

write_config() {
    local dir=$1 port=$2
    mkdir -p "$dir/etc/zones.d"
    # It holds the users' passwords: readable by its owner only, from the start.
    install -m 0600 /dev/null "$dir/etc/icinga2.conf"
    cat >"$dir/etc/icinga2.conf" <<EOF
// Written by icinga2-sandbox.sh.
include <itl>

object IcingaApplication "app" { }
object CheckerComponent "checker" { }
object FileLogger "main-log" {
  severity = "information"
  path = LogDir + "/icinga2.log"
}

object Endpoint NodeName { }
object Zone "master" { endpoints = [ NodeName ] }

object ApiListener "api" {
  bind_host = "127.0.0.1"
  bind_port = $port
  accept_config = false
  accept_commands = false
}

object ApiUser "vigitray" {
  password = "$(<"$dir/users/vigitray")"
  permissions = [ "objects/query/*", "events/*", "actions/*" ]
}
object ApiUser "poller" {
  password = "$(<"$dir/users/poller")"
  permissions = [ "objects/query/*", "actions/*" ]
}
object ApiUser "limited" {
  password = "$(<"$dir/users/limited")"
  permissions = [ "status/query" ]
}
object ApiUser "sandbox" {
  password = "$(<"$dir/users/sandbox")"
  permissions = [ "*" ]
}

include "objects.conf"
EOF
    cat >"$dir/etc/objects.conf" <<'EOF'
// The dummy command reports vars.dummy_state and vars.dummy_text; the script
// sets both with every result it gives, so a recheck keeps the state.
template Host "sandbox-host" {
  check_command = "dummy"
  max_check_attempts = 1
  check_interval = 5m
  retry_interval = 5m
  vars.dummy_state = 0
  vars.dummy_text = "PING OK - Packet loss = 0%"
}
template Service "sandbox-service" {
  check_command = "dummy"
  max_check_attempts = 1
  check_interval = 5m
  retry_interval = 5m
  vars.dummy_state = 0
  vars.dummy_text = "OK"
}

object Host "web01" { import "sandbox-host"; address = "192.0.2.10" }
object Host "DB-Primary" { import "sandbox-host"; address = "192.0.2.20" }
object Host "Mail Server" { import "sandbox-host"; address = "192.0.2.25" }
object Host "R&D Lab" { import "sandbox-host"; address = "192.0.2.30" }

apply Service "ping" {
  import "sandbox-service"
  assign where host.address
}
object Service "Disk Usage" { import "sandbox-service"; host_name = "web01" }
object Service "HTTP" { import "sandbox-service"; host_name = "web01" }
object Service "MySQL" { import "sandbox-service"; host_name = "DB-Primary" }
object Service "SMTP" { import "sandbox-service"; host_name = "Mail Server" }
object Service "IMAP" { import "sandbox-service"; host_name = "Mail Server"; max_check_attempts = 3 }
object Service "HTTP" { import "sandbox-service"; host_name = "R&D Lab" }
EOF
}

make_certificates() {
    local dir=$1 d=()
    mapfile -t d < <(defines "$dir")
    mkdir -p "$dir/var/lib/certs"
    "$ICINGA2_BIN" pki new-ca "${d[@]}" >"$dir/var/log/pki.log" 2>&1 ||
        die "icinga2 pki new-ca failed (see $dir/var/log/pki.log)"
    local ca=$dir/var/lib/ca certs=$dir/var/lib/certs
    [[ -f $ca/ca.crt && -f $ca/ca.key ]] || die "icinga2 pki new-ca made no CA in $ca"
    # openssl rather than "pki new-cert": a client checks the name it
    # connected to, so the certificate must name 127.0.0.1 and localhost.
    openssl req -new -newkey rsa:2048 -nodes -subj "/CN=$NODE_NAME" \
        -keyout "$certs/$NODE_NAME.key" -out "$certs/$NODE_NAME.csr" >>"$dir/var/log/pki.log" 2>&1 ||
        die "openssl req failed (see $dir/var/log/pki.log)"
    printf 'subjectAltName = DNS:%s, DNS:localhost, IP:127.0.0.1\nextendedKeyUsage = serverAuth, clientAuth\n' \
        "$NODE_NAME" >"$certs/ext.cnf"
    openssl x509 -req -in "$certs/$NODE_NAME.csr" -CA "$ca/ca.crt" -CAkey "$ca/ca.key" -CAcreateserial \
        -days 3650 -sha256 -extfile "$certs/ext.cnf" -out "$certs/$NODE_NAME.crt" >>"$dir/var/log/pki.log" 2>&1 ||
        die "openssl x509 failed (see $dir/var/log/pki.log)"
    cp "$ca/ca.crt" "$certs/ca.crt"
    cp "$ca/ca.crt" "$dir/ca.crt"
    # With the CA's key at hand, Icinga replaces a node certificate it finds
    # not to its taste by one of its own, without our names; it gets no key.
    mkdir -p "$dir/ca-private"
    chmod 0700 "$dir/ca-private"
    mv "$ca/ca.key" "$dir/ca-private/ca.key"
    # A CA that signed nothing here: a client trusting only it must refuse the server.
    mkdir -p "$dir/foreign"
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Foreign CA" \
        -keyout "$dir/foreign/ca.key" -out "$dir/foreign-ca.crt" >>"$dir/var/log/pki.log" 2>&1 ||
        die "openssl could not make the foreign CA"
}

new_password() {
    head -c 18 /dev/urandom | base64 | tr '+/' 'xy'
}

# Every object name: "HOST" lines, then "HOST!SERVICE" lines.
object_names() {
    local dir=$1 out
    out=$(api_request "$dir" POST /v1/objects/hosts '{"attrs":["name"]}') || return 1
    [[ $(answer_status "$out") == 200 ]] || return 1
    answer_body "$out" | python3 -c 'import json,sys; [print(r["name"]) for r in json.load(sys.stdin)["results"]]'
    out=$(api_request "$dir" POST /v1/objects/services '{"attrs":["name"]}') || return 1
    [[ $(answer_status "$out") == 200 ]] || return 1
    answer_body "$out" | python3 -c 'import json,sys; [print(r["name"]) for r in json.load(sys.stdin)["results"]]'
}

# Gives one object a result and makes its own check report the same.
# KIND is Host or Service; NAME "HOST" or "HOST!SERVICE".
set_result() {
    local dir=$1 kind=$2 name=$3 code=$4 output=$5 out body path lower plugin_code=$4
    lower=${kind,,}
    # A result through the API takes a host's state (0 up, 1 down); a check
    # plugin's exit code maps 0 and 1 to up, 2 and 3 to down.
    [[ $kind == Host && $code == 1 ]] && plugin_code=2
    body="{\"attrs\":{\"vars.dummy_state\":$plugin_code,\"vars.dummy_text\":$(json_string "$output")}}"
    path=/v1/objects/${lower}s/$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$name")
    out=$(QUERY=0 api_request "$dir" POST "$path" "$body") || die "no answer from the API"
    [[ $(answer_status "$out") == 200 ]] || die "could not set the check of $kind '$name': $(answer_body "$out")"
    body="{\"type\":\"$kind\",\"$lower\":$(json_string "$name"),\"exit_status\":$code,\"plugin_output\":$(json_string "$output")}"
    out=$(api_request "$dir" POST /v1/actions/process-check-result "$body") || die "no answer from the API"
    [[ $(answer_status "$out") == 200 ]] || die "process-check-result for $kind '$name' failed: $(answer_body "$out")"
}

# --- commands ----------------------------------------------------------------

cmd_start() {
    local dir port owner_pid timeout keep
    parse_start_arguments "$@"
    [[ -x $ICINGA2_BIN ]] || die "$ICINGA2_BIN not found: install icinga2-bin and icinga2-common"
    command -v curl >/dev/null || die "curl not found"
    command -v openssl >/dev/null || die "openssl not found"

    if [[ $keep == 1 ]]; then
        [[ -f $dir/$MARKER ]] || die "$dir is not an Icinga 2 sandbox directory"
        [[ -z $(daemon_pids "$dir") ]] || die "the sandbox in $dir runs already"
        [[ -n $port ]] || port=$(<"$dir/port")
        [[ $port == "$(<"$dir/port")" ]] || die "--keep-state keeps the port $(<"$dir/port")"
    else
        [[ $port =~ ^[0-9]+$ ]] || die "--port needs a number"
        if [[ -e $dir ]]; then
            [[ -d $dir && -z $(ls -A "$dir") ]] || die "$dir exists and is not empty"
        fi
        mkdir -p "$dir"
        touch "$dir/$MARKER"
        echo "$port" >"$dir/port"
        mkdir -p "$dir/var/lib" "$dir/var/log" "$dir/var/cache" "$dir/var/spool" "$dir/run" "$dir/users"
        chmod 0700 "$dir/users"
        local u
        for u in vigitray poller limited sandbox; do
            (umask 077 && new_password >"$dir/users/$u")
        done
        make_certificates "$dir"
        write_config "$dir" "$port"
    fi
    chmod 0600 "$dir/etc/icinga2.conf"

    local d=()
    mapfile -t d < <(defines "$dir")
    "$ICINGA2_BIN" daemon --validate -c "$dir/etc/icinga2.conf" "${d[@]}" >"$dir/var/log/validate.log" 2>&1 ||
        die "the configuration is not valid: $(tail -n 20 "$dir/var/log/validate.log")"
    # A failed start below stops whatever came up.
    trap 'cmd_stop "$dir" >/dev/null 2>&1 || true' EXIT
    setsid "$ICINGA2_BIN" daemon -c "$dir/etc/icinga2.conf" "${d[@]}" --close-stdio \
        -e "$dir/var/log/error.log" </dev/null >"$dir/var/log/daemon.out" 2>&1 &

    local deadline=$((SECONDS + timeout)) out="" code=""
    while :; do
        out=$(api_request "$dir" GET /v1 2>/dev/null) || true
        code=$(answer_status "$out")
        [[ $code == 200 ]] && break
        if [[ -z $(daemon_pids "$dir") ]]; then
            sleep 0.5
            [[ -z $(daemon_pids "$dir") ]] &&
                die "icinga2 exited: $(tail -n 5 "$dir/var/log/error.log" "$dir/var/log/daemon.out" 2>/dev/null)"
        fi
        ((SECONDS < deadline)) || die "the API did not answer within ${timeout}s (last: '${code:-nothing}'; see $dir/var/log)"
        sleep 0.2
    done

    if [[ $keep == 0 ]]; then
        # Never-checked objects read UNKNOWN: give each its first, good result.
        local name names
        names=$(object_names "$dir") || die "could not list the objects"
        while IFS= read -r name; do
            if [[ $name == *'!'* ]]; then
                set_result "$dir" Service "$name" 0 "OK"
            else
                set_result "$dir" Host "$name" 0 "PING OK - Packet loss = 0%"
            fi
        done <<<"$names"
    fi

    if [[ -n $owner_pid ]]; then
        setsid bash "$0" watch "$dir" "$owner_pid" </dev/null >>"$dir/var/log/watchdog.log" 2>&1 &
        echo $! >"$dir/watchdog.pid"
    fi
    trap - EXIT
    echo "Icinga 2 sandbox running in $dir"
    echo "  https://127.0.0.1:$port/v1 (CA: $dir/ca.crt)"
    echo "  users: vigitray, poller, limited, sandbox (passwords in $dir/users)"
    echo "  icinga2 PID $(read_pid "$dir/run/icinga2.pid")"
}

cmd_stop() {
    [[ $# -eq 1 ]] || usage
    local dir pid rc=0 p i
    dir=$(sandbox_path "$1")
    [[ -d $dir ]] || return 0
    [[ -f $dir/$MARKER ]] || die "$dir is not an Icinga 2 sandbox directory"

    stop_watchdog "$dir" || rc=1

    pid=$(read_pid "$dir/run/icinga2.pid")
    if is_our_process "$pid" icinga2 "$dir"; then
        terminate "$pid" 15 || rc=1
    fi
    terminate_stragglers daemon_pids "$dir" || rc=1
    rm -f "$dir/run/icinga2.pid"
    return $rc
}

cmd_watch() {
    watch_owner "$@"
}

running_sandbox() {
    local dir
    dir=$(sandbox_path "$1")
    [[ -f $dir/$MARKER ]] || die "$dir is not an Icinga 2 sandbox directory"
    printf '%s' "$dir"
}

cmd_set_host() {
    [[ $# -ge 3 && $# -le 4 ]] || usage
    local dir code text
    dir=$(running_sandbox "$1")
    case $3 in
    UP) code=0 text="PING OK - Packet loss = 0%" ;;
    DOWN) code=1 text="PING CRITICAL - Packet loss = 100%" ;;
    *) die "a host state is UP or DOWN, not '$3'" ;;
    esac
    [[ $# -eq 4 && -n $4 ]] && text=$4
    set_result "$dir" Host "$2" "$code" "$text"
}

cmd_set_service() {
    [[ $# -ge 4 && $# -le 5 ]] || usage
    local dir code
    dir=$(running_sandbox "$1")
    case $4 in
    OK) code=0 ;;
    WARNING) code=1 ;;
    CRITICAL) code=2 ;;
    UNKNOWN) code=3 ;;
    *) die "a service state is OK, WARNING, CRITICAL or UNKNOWN, not '$4'" ;;
    esac
    local text="$4 - set by the sandbox"
    [[ $# -eq 5 && -n $5 ]] && text=$5
    [[ $2 != *'!'* && $3 != *'!'* ]] || die "names hold no '!'"
    set_result "$dir" Service "$2!$3" "$code" "$text"
}

cmd_api() {
    local dir user=sandbox
    [[ $# -ge 1 ]] || usage
    dir=$(running_sandbox "$1")
    shift
    if [[ ${1:-} == --as ]]; then
        [[ ${2:-} =~ ^(vigitray|poller|limited|sandbox)$ ]] || die "no user '${2:-}'"
        user=$2
        shift 2
    fi
    [[ $# -ge 2 && $# -le 3 ]] || usage
    API_USER=$user api_request "$dir" "$1" "$2" "${3:-}"
}

cmd_show() {
    [[ $# -eq 1 ]] || usage
    local dir out
    dir=$(running_sandbox "$1")
    for kind in hosts services; do
        out=$(api_request "$dir" POST /v1/objects/$kind \
            '{"attrs":["name","state","state_type","acknowledgement","downtime_depth"]}')
        [[ $(answer_status "$out") == 200 ]] || die "the API answered: $out"
        answer_body "$out" | python3 -c '
import json, sys
for r in sorted(json.load(sys.stdin)["results"], key=lambda r: r["name"]):
    a = r["attrs"]
    print("%-28s state %d %s ack %d downtime %d" % (r["name"], a["state"], "hard" if a["state_type"] else "soft",
          a["acknowledgement"], a["downtime_depth"]))'
    done
}

cmd_password() {
    [[ $# -eq 2 ]] || usage
    local dir
    dir=$(running_sandbox "$1")
    [[ $2 =~ ^(vigitray|poller|limited|sandbox)$ ]] || die "no user '$2'"
    cat "$dir/users/$2"
}

[[ $# -ge 1 ]] || usage
command=$1
shift
case $command in
start) cmd_start "$@" ;;
stop) cmd_stop "$@" ;;
watch) cmd_watch "$@" ;;
set-host) cmd_set_host "$@" ;;
set-service) cmd_set_service "$@" ;;
api) cmd_api "$@" ;;
show) cmd_show "$@" ;;
password) cmd_password "$@" ;;
-h | --help | help) help_text ;;
*) usage ;;
esac
