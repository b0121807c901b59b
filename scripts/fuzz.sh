#!/usr/bin/env bash
# Runs every fuzz target for longer than the test command does.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 600)
# New crashing inputs are left in build-san/fuzz/corpus-<target>/crash-*;
# keep them under fuzz/corpus/<target>/ once fixed, as regression cases.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-600}
bash scripts/install-deps.sh --tests
CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DVIGITRAY_SANITIZE=ON -DVIGITRAY_FUZZ=ON >/dev/null
cmake --build build-san --target fuzz_statuspage fuzz_settings fuzz_updateinfo fuzz_statusjson fuzz_icinga2 fuzz_alertmanager -j"$(nproc)"
for target in fuzz_statuspage fuzz_settings fuzz_updateinfo fuzz_statusjson fuzz_icinga2 fuzz_alertmanager; do
    echo "== $target ($seconds s)"
    fuzz/run-fuzzer.sh "build-san/fuzz/$target" "fuzz/corpus/$target" "build-san/fuzz/corpus-$target" "$seconds"
done
