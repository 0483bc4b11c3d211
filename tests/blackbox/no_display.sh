#!/usr/bin/env bash
# Without a display the program cannot open its window: it says so in one
# line on standard error ("could not open a window: <why>") and ends with a
# non-zero status, never a crash and never a message window to wait on.
# Tried with DISPLAY unset and with DISPLAY naming a server that is not there.
#   bash no_display.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup no_display "${1:?game directory}"
unset RAVELIN_NO_ERROR_WINDOW

# A display number no server answers on.
missing=90
while [ -e "/tmp/.X11-unix/X$missing" ] || [ -e "/tmp/.X$missing-lock" ]; do missing=$((missing + 1)); done

for case in unset missing; do
    if [ "$case" = unset ]; then
        gamerun_start env -u DISPLAY
    else
        gamerun_start env DISPLAY=":$missing"
    fi
    wait_exit 60 || fail "$case: the program is still running"
    [ "$exit_code" -ne 0 ] || fail "$case: exit code 0"
    [ "$exit_code" -lt 128 ] || fail "$case: killed by signal $((exit_code - 128))"
    [ "$(wc -l < "$work/stderr.txt")" -eq 1 ] || fail "$case: standard error is not one line: $(cat "$work/stderr.txt")"
    grep -q "^could not open a window: " "$work/stderr.txt" || fail "$case: $(cat "$work/stderr.txt")"
    say "$case: exit $exit_code, $(cat "$work/stderr.txt")"
    cp "$work/stderr.txt" "$work/stderr_$case.txt"
done
# The line says why.
grep -q "DISPLAY is not set" "$work/stderr_unset.txt" || fail "unset: no reason given"
grep -q ":$missing" "$work/stderr_missing.txt" || fail "missing: the display is not named"
say "ok"
