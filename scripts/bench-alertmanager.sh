#!/bin/bash
# CPU per poll of an Alertmanager profile for 100, 1,000 and 10,000 alerts
# read from a captured answer: builds bench_alertmanager in an optimised build
# directory of its own and runs it.
# Usage: scripts/bench-alertmanager.sh [--polls N (20)] [--counts 100,1000,10000]
#   BUILD_DIR and JOBS as for bench-statuspage.sh.
set -euo pipefail
BENCH_TARGET=bench_alertmanager exec bash "$(dirname "${BASH_SOURCE[0]}")/bench-statuspage.sh" "$@"
