#!/usr/bin/env bash
# A fatal engine error reaches the player: the real program, started without
# the game's overlay script, stops at the main menu with an engine exception.
# Its message and full description go to standard error and the log, the
# message window "An exception has occurred!" opens on the display, and
# pressing Return in it ends the program with exit code 0 and no crash.
#   bash fatal_error.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup fatal_error "${1:?game directory}"

# The core group without its overlay script: the console's overlays are missing.
rm "$work/media/core"
mkdir "$work/media/core"
for f in "$game"/media/core/*; do
    [ "$(basename "$f")" = ravelin.overlay ] || ln -s "$f" "$work/media/core/"
done
unset RAVELIN_NO_ERROR_WINDOW
gamerun_start

window=""
for _ in $(seq 1 240); do
    kill -0 "$game_pid" 2>/dev/null || break
    window="$(xdotool search --name '^An exception has occurred!$' 2>/dev/null | head -1)"
    [ -n "$window" ] && break
    sleep 0.25
done
[ -n "$window" ] || fail "no message window (program running: $(kill -0 "$game_pid" 2>/dev/null && echo yes || echo no))"
# The window waits for the player.
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "the program did not wait for the message window"
xdotool key --window "$window" Return >/dev/null 2>&1

wait_exit 10 || fail "the program is still running after Return in the message window"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
grep -q "^An exception has occurred!" "$work/stderr.txt" || fail "no message on standard error"
grep -q "OverlayElement with name Info/Instruction not found" "$work/stderr.txt" ||
    fail "the full description is not on standard error"
grep -q "\[main\] An exception has occurred!.*Info/Instruction" "$log" || fail "the log does not hold the report"
say "ok"
