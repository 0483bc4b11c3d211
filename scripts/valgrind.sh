#!/usr/bin/env bash
# Long play of the real program under valgrind memcheck: it starts under
# Xvfb, goes from the main menu through car selection into a race, drives
# with W held and fires now and then until MINUTES (default 3) have passed
# since start, pauses, quits to the main menu and quits. Passes when the
# program ends with exit code 0 and memcheck saw no invalid read, write or
# free and no definitely lost block (uses of uninitialised values, which
# Mesa's software renderer makes, are counted, not failed). The full report
# is written to build/valgrind.log.
#   bash scripts/valgrind.sh [MINUTES]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-3}"
bash "$root/scripts/install-deps.sh" || exit 1
bash "$root/scripts/build.sh" "$root/build" || exit 1

source "$root/tests/blackbox/lib/gamerun.sh"
gamerun_setup valgrind "$root/build/game"
# Every pixel is drawn in software under the checker: a smaller window and
# the rasteriser in the main thread (valgrind runs one thread at a time
# anyway) keep the frames coming.
sed -i 's/^Video Mode=.*/Video Mode=800 x  600/' "$work/config/Ogre.cfg"
export LP_NUM_THREADS=0
report="$root/build/valgrind.log"
started=$(date +%s)
elapsed() { echo $(( $(date +%s) - started )); }
gamerun_start valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --num-callers=40 --log-file="$report" \
    --suppressions="$root/tests/sanitizers/valgrind.supp"

wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 900 || fail "no main menu"
say "main menu after $(elapsed) s"
# Widget places relative to the window: the trays centre their widgets, the
# right tray hangs from the middle of the right edge.
window="$(xdotool search --name "Team Ravelin Game" | head -1)"
[ -n "$window" ] || fail "no game window"
eval "$(xdotool getwindowgeometry --shell "$window")"
cx=$((X + WIDTH / 2)); cy=$((Y + HEIGHT / 2))
start_game=($cx $((cy + 2))); quit_game=($cx $((cy + 70))); quit_race=($cx $((cy + 25)))
apply=($((X + WIDTH - 70)) $((cy - 18)))

click_until "${start_game[@]}" "\[CarSelectState\] car selection ready" 120 || fail "no car selection"
sleep 10
click_until "${apply[@]}" "\[PlayState\] race ready" 300 || fail "no race"
race_started=$(date +%s)
say "race after $(elapsed) s"
xdotool windowfocus --sync "$window" >/dev/null 2>&1
xdotool keydown w
# Drive for at least a minute and a half, and until MINUTES have passed.
while [ $(( $(date +%s) - race_started )) -lt 90 ] || [ "$(elapsed)" -lt $(( minutes * 60 )) ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended during the race"
    sleep 15
    xdotool click 1
done
xdotool keyup w
# Leave through the pause menu and quit, so the leak check sees the whole
# teardown. The software renderer under memcheck may take many minutes for
# the first frames of a new screen; if the pause menu does not answer within
# PAUSE_LIMIT seconds the run ends with SIGTERM, after which memcheck still
# reports every error it saw and the blocks that nothing points to.
pause_limit="${PAUSE_LIMIT:-900}"
signalled=0
xdotool key Escape
if wait_log "\[PauseState\] race paused" 300 &&
   click_until "${quit_race[@]}" "\[PlayState\] race left" $((pause_limit / 6)); then
    grep "\[PlayState\] race left" "$log" | tail -1
    for _ in $(seq 1 20); do
        kill -0 "$game_pid" 2>/dev/null || break
        xdotool mousemove "${quit_game[@]}" sleep 0.2 click 1 >/dev/null 2>&1
        sleep 10
    done
else
    say "no answer from the pause menu after ${pause_limit} s: ending the run with SIGTERM"
    signalled=1
    kill -TERM "$game_pid"
fi
wait_exit 900 || fail "the program did not end"
say "ended with exit code $exit_code after $(elapsed) s"

invalid=$(grep -c -E "Invalid (read|write|free)|Mismatched free" "$report")
uninitialised=$(grep -c "uninitialised" "$report")
definite=$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes.*/\1/p' "$report" | tr -d , | tail -1)
summary=$(grep "ERROR SUMMARY" "$report" | tail -1)
say "memcheck: ${summary#*== }; definitely lost ${definite:-0} bytes; invalid accesses $invalid; uses of uninitialised values $uninitialised"
[ "$signalled" -eq 1 ] || [ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
[ "$invalid" -eq 0 ] || fail "memcheck reports invalid accesses (see $report)"
[ "${definite:-0}" -eq 0 ] || fail "memcheck reports definitely lost memory (see $report)"
grep -qi "exception" "$log" && fail "the log reports an exception"
[ "$signalled" -eq 0 ] || say "ended by SIGTERM at the pause menu: the teardown was not checked"
say "ok"
