#!/bin/bash
# Benchmark of one update of the problems table with 5,000 problems: builds
# bench_problems in an optimised build directory of its own and runs it
# offscreen (no display needed).
# Usage: scripts/bench-problems.sh [--repeat N]
#   BUILD_DIR  build directory (default: build-bench beside the sources)
#   JOBS       parallel compile jobs (default: 2)
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$source_dir/build-bench}"

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVIGITRAY_BENCH=ON >/dev/null
cmake --build "$build_dir" --target bench_problems -j "${JOBS:-2}" >/dev/null
QT_QPA_PLATFORM=offscreen "$build_dir/bench/bench_problems" "$@"
