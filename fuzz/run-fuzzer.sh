#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SEED_CORPUS WORK_DIR SECONDS
# First replays every kept input (regressions included), then fuzzes for the
# given time from a copy of the seeds. Any crash or sanitizer report fails.
set -euo pipefail
seconds=$4
mkdir -p "$3"
# Absolute paths: the fuzzer runs from inside its work directory.
fuzzer=$(realpath "$1") seeds=$(realpath "$2") work=$(realpath "$3")
"$fuzzer" -runs=0 "$seeds" >"$work/replay.log" 2>&1 || { cat "$work/replay.log"; exit 1; }
cp -n "$seeds"/* "$work"/ 2>/dev/null || true
cd "$work"
"$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work" "$seeds" 2>&1 | tail -n 25
