#!/bin/bash
# How soon an Icinga 2 profile tells a change with the event stream and with
# polling alone at the same period (median and worst over 20 changes), and
# the idle CPU of a profile with the stream open over 5 minutes: builds
# bench_icinga2 in an optimised build directory of its own and runs it
# against a private Icinga 2 on loopback (tests/support/icinga2).
# Usage: scripts/bench-icinga2.sh [--changes N] [--period S (30)] [--idle-seconds S (300)]
#   BUILD_DIR and JOBS as for bench-statuspage.sh.
# Not part of the test command. Needs the test packages (scripts/install-deps.sh --tests).
set -euo pipefail
BENCH_TARGET=bench_icinga2 exec bash "$(dirname "${BASH_SOURCE[0]}")/bench-statuspage.sh" "$@"
