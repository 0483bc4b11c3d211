#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every test:
#  1. the suite in the normal build (build/);
#  2. every fuzz harness for 25 s (clang build in build-fuzz/);
#  3. the suite again, built with AddressSanitizer + UndefinedBehaviorSanitizer
#     and leak detection (build-asan/): any report fails the test that made it.
#   scripts/test.sh              all three
#   scripts/test.sh --normal     the normal build only
#   scripts/test.sh --sanitize   the sanitizer build only
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:---all}"
case "$mode" in --all|--normal|--sanitize) ;; *) echo "usage: scripts/test.sh [--normal|--sanitize]" >&2; exit 2 ;; esac
bash "$root/scripts/install-deps.sh"

if [ "$mode" != --sanitize ]; then
    bash "$root/scripts/build.sh" "$root/build" -DRAVELIN_BENCH=ON
    (cd "$root/build" && ctest --output-on-failure -j2 --timeout 900)
fi

if [ "$mode" = --all ]; then
    bash "$root/scripts/fuzz.sh" 25
fi

if [ "$mode" != --normal ]; then
    bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DRAVELIN_SANITIZE=ON -DRAVELIN_BENCH=OFF
    # Suppressions cover Debian's uninstrumented system libraries only; each
    # is explained in its file.
    # intercept_tls_get_addr=0: the leak checker then does not walk the
    # dynamic TLS of libraries loaded with dlopen. An engine restart unloads
    # the GL render system's libraries and leaves a stale block there, which
    # made the leak checker itself crash at exit in a window test now and
    # then ("Tracer caught signal 11", "DTLS ... at 0x1096").
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:suppressions=$root/tests/sanitizers/asan.supp"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"
    (cd "$root/build-asan" && ctest --output-on-failure -j2 --timeout 900)
fi
