#!/bin/bash
# Benchmark of the JSON source against the status pages: builds
# bench_statusjson in an optimised build directory of its own and runs it.
# Usage: scripts/bench-statusjson.sh [--hosts N] [--repeat N]
#   (N hosts with 10 problem services each, 600 by default: 6,000 services)
#   BUILD_DIR and JOBS as for bench-statuspage.sh.
set -euo pipefail
BENCH_TARGET=bench_statusjson exec bash "$(dirname "${BASH_SOURCE[0]}")/bench-statuspage.sh" "$@"
