#!/usr/bin/env bash
# support/test-reaper.cpp from outside, as CTest uses it:
#   - a daemon in a session of its own and an orphan that the command leaves
#     running end with it; the reaper names them; the command's exit code
#     and its death by a signal are passed on;
#   - the command's temporary directory (TMPDIR) goes, also when the reaper
#     and its tree are killed outright, as CTest's time-out does.
# Usage: reaper-check.sh TEST-REAPER
set -euo pipefail
reaper=${1:?usage: reaper-check.sh TEST-REAPER}
work=$(mktemp -d "${TMPDIR:-/tmp}/reaper-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Sleeps no other process on the machine runs.
mark=$((900000 + $$ % 90000))

fail() { echo "reaper-check: FAILED: $*" >&2; exit 1; }
say() { echo "reaper-check: $*"; }
running() { pgrep -f "^sleep $1\$" >/dev/null; }
wait_for() {
    local i
    for i in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
gone() { ! running "$1"; }
missing() { [ ! -e "$1" ]; }

# --- Left running ---------------------------------------------------------
set +e
"$reaper" bash -c '
    setsid sleep "$1" </dev/null >/dev/null 2>&1 &
    (sleep "$2" </dev/null >/dev/null 2>&1 &)
    echo "$TMPDIR" >"$3/tmpdir"
    touch "$TMPDIR/left-behind"
    exit 3' command "$mark" "$((mark + 1))" "$work" 2>"$work/errors"
status=$?
set -e
[ "$status" = 3 ] || fail "the command's exit code 3 came back as $status"
tmpdir=$(cat "$work/tmpdir")
case "$tmpdir" in "${TMPDIR:-/tmp}"/vigitray-test-*) ;; *) fail "the command's TMPDIR was $tmpdir" ;; esac
running "$mark" && fail "the daemon in a session of its own still runs"
running "$((mark + 1))" && fail "the orphan still runs"
grep -q "stopping what the test left running: sleep([0-9]*) sleep([0-9]*)" "$work/errors" \
    || fail "the reaper did not name what it stopped: $(cat "$work/errors")"
[ ! -e "$tmpdir" ] || fail "the command's TMPDIR $tmpdir is still there"
say "a daemon and an orphan ended with the command, named; its exit code and TMPDIR went as they should"

# --- Killed by a signal ---------------------------------------------------
set +e
"$reaper" bash -c 'kill -TERM $$'
status=$?
set -e
[ "$status" = $((128 + 15)) ] || fail "a command killed by SIGTERM came back as $status"
say "a command's death by a signal is the reaper's"

# --- Killed outright, with its tree -----------------------------------------
"$reaper" bash -c 'echo "$TMPDIR" >"$1/tmpdir-killed"; exec sleep "$2"' command "$work" "$((mark + 2))" &
reaper_pid=$!
# Its end by SIGKILL is the point, not news.
disown "$reaper_pid"
wait_for test -s "$work/tmpdir-killed" || fail "the command did not start"
tmpdir=$(cat "$work/tmpdir-killed")
[ -d "$tmpdir" ] || fail "no TMPDIR $tmpdir while the command runs"
# As CTest's time-out does: the reaper stopped, its children killed, then itself.
kill -STOP "$reaper_pid"
pkill -KILL -P "$reaper_pid" || true
kill -KILL "$reaper_pid"
wait_for gone "$((mark + 2))" || fail "the command outlived the kill"
wait_for missing "$tmpdir" || fail "the TMPDIR $tmpdir of a killed reaper stayed"
say "killed outright, the reaper's temporary directory went all the same"
