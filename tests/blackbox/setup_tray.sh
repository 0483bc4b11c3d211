#!/usr/bin/env bash
# The race chosen in car selection's setup tray, as a player chooses it: the
# real program under its own Xvfb, played with real X input (xdotool). Main
# menu "Start Game" -> in the setup tray, 3 on the Opponents slider and 2 on
# the Laps slider -> "Apply Changes": the log's "race ready" line names that
# race, the countdown ends with "[PlayState] go"; Escape, "Quit to Main
# Menu", "Quit". The choice is in settings.json afterwards.
# Runs in a private copy of the game directory.
#   bash setup_tray.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup setup_tray "${1:?game directory}"
gamerun_start

# Places at 1280 x 720 (the trays centre their widgets).
start_game=(640 362)       # main menu, first button of the centre tray
opponents_3=(1185 589)     # car selection, setup tray: the Opponents track (0-5) where 3 lies
laps_2=(1152 625)          # the Laps track (1-5) where 2 lies
apply=(1210 342)           # car selection, first button of the right tray
quit_race=(640 385)        # pause menu, second button of the centre tray
quit_game=(640 430)        # main menu, third button of the centre tray

wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
click_until "${start_game[@]}" "\[CarSelectState\] car selection ready" || fail "\"Start Game\" did not open car selection"
sleep 1
xdotool mousemove "${opponents_3[@]}" sleep 0.2 click 1 >/dev/null 2>&1
sleep 0.5
xdotool mousemove "${laps_2[@]}" sleep 0.2 click 1 >/dev/null 2>&1
sleep 0.5
click_until "${apply[@]}" "\[PlayState\] race ready" || fail "\"Apply Changes\" did not start the race"
ready="$(grep "\[PlayState\] race ready" "$log" | tail -1)"
say "${ready#*\] }"
grep -qF "(Track3, 3 opponents, 2 laps, Normal)" <<< "$ready" || fail "the race is not the one chosen: $ready"

wait_log "\[PlayState\] go$" 30 || fail "no GO after the countdown"
window="$(xdotool search --name "Team Ravelin Game" | head -1)"
[ -n "$window" ] || fail "no game window"
xdotool windowfocus --sync "$window" >/dev/null 2>&1 || fail "could not focus the game window"
xdotool key Escape
wait_log "\[PauseState\] race paused" 30 || fail "Escape did not pause the race"
click_until "${quit_race[@]}" "\[PlayState\] race left" || fail "\"Quit to Main Menu\" did not end the race"

grep -q '"opponents": 3' "$work/config/settings.json" && grep -q '"laps": 2' "$work/config/settings.json" ||
    fail "settings.json does not keep the race: $(cat "$work/config/settings.json" 2>/dev/null)"

click_until_exit "${quit_game[@]}" 60 || fail "the program is still running after the clicks"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
say "the race chosen in the setup tray ran and is kept"
