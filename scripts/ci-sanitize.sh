#!/usr/bin/env bash
# CI: the whole suite (unit and end-to-end) again, built with AddressSanitizer, UBSan and the
# C++ library's assertions in build-san. A sanitizer report anywhere fails it: in a test, or
# in an lhall or door that a test starts (ASan and leak reports go to files read here).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${SAN_BUILD:-$ROOT/build-san}
JOBS=${JOBS:-$(nproc)}
REPORTS=$BUILD/sanitizer-reports

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_WERROR=ON -DHW_SANITIZE=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" >/dev/null

rm -rf "$REPORTS"
mkdir -p "$REPORTS"
export ASAN_OPTIONS="log_path=$REPORTS/asan:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
# GCC's UBSan beside ASan prints to stderr whatever log_path says, and a door's stderr is
# the sysop's screen: so undefined behaviour ends the process at once (SIGABRT), which the
# test that started it sees.
export UBSAN_OPTIONS="log_path=$REPORTS/ubsan:print_stacktrace=1:halt_on_error=1:abort_on_error=1"
status=0
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS") || status=1
if [ -n "$(ls -A "$REPORTS")" ]; then
    for report in "$REPORTS"/*; do
        echo "== $report"
        head -80 "$report"
    done
    echo "sanitizer reports: $(ls "$REPORTS" | wc -l)"
    status=1
fi
exit $status
