#!/usr/bin/env bash
# Installs everything the tests need, builds Vigitray with its tests and runs
# them all through CTest (the Debian package is built and checked there too,
# by the package_* tests), in two halves: first as built normally, then the
# unit tests again with AddressSanitizer and UndefinedBehaviorSanitizer,
# together with a short run of each fuzz target.
#
# Both halves always run, whatever the first gives. Each half's CTest
# summary is printed again at the end, and the last line sums up both in
# CTest's words, naming every failed test; the exit code is 0 only when
# every test of both halves passed.
#
# VIGITRAY_TEST_REGEX=REGEX runs only the tests whose names match REGEX in
# each half (CTest's -R), e.g. VIGITRAY_TEST_REGEX='tst_Startup|fuzz_settings'.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh --tests || exit
jobs=$(nproc)
select=()
[ -z "${VIGITRAY_TEST_REGEX:-}" ] || select=(-R "$VIGITRAY_TEST_REGEX")

summaries=() failures=() problems=()
total_tests=0 total_failed=0

# run_half TITLE BUILD_DIR [CTEST OPTIONS...]: runs the half's tests in
# BUILD_DIR (built already, or not) and notes its summary and failures.
run_half() {
    local title=$1 dir=$2; shift 2
    local log=$dir/test-summary.log summary names
    mkdir -p "$dir"
    rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
    (cd "$dir" && ctest --output-on-failure --timeout 900 "${select[@]}" "$@") 2>&1 | tee "$log"
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    # CTest lists them as "	 12 - tst_Name (Failed)" below this heading.
    names=$(awk '/^The following tests FAILED:/ { on = 1; next }
                 on && /^[[:space:]]+[0-9]+ - / { sub(/^[[:space:]]+[0-9]+ - /, ""); printf "%s%s", sep, $0; sep = ", "; next }
                 on { on = 0 }' "$log")
    if [ -z "$summary" ] && [ -n "${VIGITRAY_TEST_REGEX:-}" ] && grep -q '^No tests were found' "$log"; then
        summary="no test matches VIGITRAY_TEST_REGEX here"
    elif [ -z "$summary" ]; then
        summary="no test ran"
        problems+=("$title: no test ran")
    else
        total_tests=$((total_tests + $(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")))
        total_failed=$((total_failed + $(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")))
    fi
    summaries+=("$title: $summary")
    [ -z "$names" ] || failures+=("$title: $names")
}

echo "== Build and run every test"
built=1
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug >/dev/null && cmake --build build-tests -j"$jobs" || built=0
[ "$built" = 1 ] || problems+=("normal build: the build failed (see above); tests it did not build fail as not run")
run_half "normal build" build-tests

echo "== Unit tests and fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer"
built=1
CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug \
    -DVIGITRAY_SANITIZE=ON -DVIGITRAY_FUZZ=ON >/dev/null && cmake --build build-san -j"$jobs" || built=0
[ "$built" = 1 ] || problems+=("sanitizer build: the build failed (see above); tests it did not build fail as not run")
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_half "sanitizer build" build-san -LE integration

echo
echo "== Summary of both halves"
for line in "${summaries[@]}" "${problems[@]}"; do echo "$line"; done
passed=$((total_tests - total_failed))
percent=0
[ "$total_tests" = 0 ] || percent=$((passed * 100 / total_tests))
if [ "$total_failed" = 0 ] && [ "${#problems[@]}" = 0 ]; then
    echo "$percent% tests passed, 0 tests failed out of $total_tests (both halves)"
    exit 0
fi
failed_list=$(printf '%s; ' "${failures[@]}")
failed_list=${failed_list%; }
[ -n "$failed_list" ] || failed_list="no test named (see the lines above)"
echo "$percent% tests passed, $total_failed tests failed out of $total_tests (both halves); failed: $failed_list"
exit 1
