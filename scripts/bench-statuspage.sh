#!/bin/bash
# Benchmark of the status page scan and the problem passes: builds
# bench_statuspage in an optimised build directory of its own and runs it.
# Usage: scripts/bench-statuspage.sh [--repeat N] [--out DIR]
#   BUILD_DIR  build directory (default: build-bench beside the sources)
#   JOBS       parallel compile jobs (default: 2)
#   BENCH_TARGET  another benchmark of bench/ to build and run the same way
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$source_dir/build-bench}"
target="${BENCH_TARGET:-bench_statuspage}"

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVIGITRAY_BENCH=ON >/dev/null
cmake --build "$build_dir" --target "$target" -j "${JOBS:-2}" >/dev/null
"$build_dir/bench/$target" "$@"
