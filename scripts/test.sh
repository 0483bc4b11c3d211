#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every test.
#   scripts/test.sh            normal build in build/
#   scripts/test.sh --sanitize AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
if [ "${1:-}" = "--sanitize" ]; then
    dir="$root/build-asan"
    bash "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Debug -DRAVELIN_SANITIZE=ON -DRAVELIN_BENCH=OFF
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:suppressions=$root/tests/sanitizers/asan.supp"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"
else
    dir="$root/build"
    bash "$root/scripts/build.sh" "$dir"
fi
cd "$dir"
ctest --output-on-failure -j2 --timeout 900
[ "${1:-}" = "--sanitize" ] || bash "$root/scripts/fuzz.sh" 60

