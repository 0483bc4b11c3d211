#!/usr/bin/env bash
# The options in the real program under its own Xvfb at 1280 x 720, with
# real X input (xdotool): main menu "Options" -> the Accelerate button -> Up
# -> "Back", which writes config/settings.json; then a race driven with Up.
# A second start of the program reads the file: its race is driven with Up
# as well. Both runs must end with exit code 0.
# Runs in a private copy of the game directory.
#   bash options_persist.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup options_persist "${1:?game directory}"

# Places at 1280 x 720.
options=(1228 698)         # main menu, the bottom-right tray's one button
accelerate=(1070 171)      # options screen, first button of the right tray
back=(640 694)             # options screen, second button of the bottom tray
start_game=(640 362)       # main menu, first button of the centre tray
apply=(1210 342)           # car selection, first button of the right tray
quit_race=(640 385)        # pause menu, second button of the centre tray
quit_game=(640 430)        # main menu, third button of the centre tray

focus_game() {
    window="$(xdotool search --name "Team Ravelin Game" | head -1)"
    [ -n "$window" ] || fail "no game window"
    xdotool windowfocus --sync "$window" >/dev/null 2>&1 || fail "could not focus the game window"
}

# A race held on Up for four seconds; fails unless the car moved.
race_with_up() {
    click_until "${start_game[@]}" "\[CarSelectState\] car selection ready" 20 || fail "\"Start Game\" did not open car selection"
    sleep 1
    click_until "${apply[@]}" "\[PlayState\] race ready" 20 || fail "\"Apply Changes\" did not start the race"
    focus_game
    sleep 2
    xdotool keydown Up; sleep 4; xdotool keyup Up
    xdotool key Escape
    wait_log "\[PauseState\] race paused" 60 || fail "Escape did not pause the race"
    click_until "${quit_race[@]}" "\[PlayState\] race left" || fail "\"Quit to Main Menu\" did not end the race"
    local summary driven
    summary="$(grep "\[PlayState\] race left" "$log" | tail -1)"
    driven="$(sed -n 's/.*ended \([0-9.]*\) units.*/\1/p' <<< "$summary")"
    awk -v d="$driven" 'BEGIN { exit !(d > 0.5) }' || fail "Up did not move the car ($driven units)"
    say "raced with Up: ${driven} units"
    click_until_exit "${quit_game[@]}" 60 || fail "the program is still running after the clicks"
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
}

gamerun_start
wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
click_until "${options[@]}" "\[Options\] options open" 20 || fail "\"Options\" did not open the options screen"
click_until "${accelerate[@]}" "\[Options\] Press an input for Accelerate" 20 || fail "the Accelerate button did not wait for a key"
focus_game
xdotool key Up
wait_log "\[Options\] Accelerate is now Up" 20 || fail "Up did not become Accelerate's key"
click_until "${back[@]}" "\[Options\] options saved to" 20 || fail "\"Back\" did not save the options"
grep -q '"accelerate": {' "$work/config/settings.json" && \
    python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1]))["controls"]["accelerate"] != {"key": 200})' \
        "$work/config/settings.json" || fail "settings.json does not hold Up for accelerate: $(cat "$work/config/settings.json")"
say "Accelerate rebound to Up and saved"
race_with_up

# The second start reads the file.
mv "$log" "$work/first-Ogre.log"
gamerun_start
wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu on the second start"
grep -q "\[Settings\]" "$log" && fail "the saved file was not read cleanly: $(grep '\[Settings\]' "$log")"
race_with_up
say "ok"
