#!/usr/bin/env bash
# Installs everything the tests need, builds Vigitray with its tests and runs
# them all through CTest (the Debian package is built and checked there too,
# by the package_* tests): once as built normally, then the unit tests again
# with AddressSanitizer and UndefinedBehaviorSanitizer, together with a short
# run of each fuzz target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh --tests
jobs=$(nproc)

echo "== Build and run every test"
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-tests -j"$jobs"
(cd build-tests && ctest --output-on-failure --timeout 900)

echo "== Unit tests and fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer"
CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug \
    -DVIGITRAY_SANITIZE=ON -DVIGITRAY_FUZZ=ON >/dev/null
cmake --build build-san -j"$jobs"
(cd build-san && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --timeout 900 -LE integration)
