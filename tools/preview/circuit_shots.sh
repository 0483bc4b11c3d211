#!/usr/bin/env bash
# Pictures of every circuit from the chase camera in the real program: for
# each description of the game directory's data/circuits, the program under
# its own Xvfb (1280 x 720) races that circuit (chosen through the settings
# file's race section, as the setup tray keeps it), the player's car held
# on W for a few seconds after GO, then the screenshot key; the picture is
# written as docs/images/circuit_NAME_chase.jpg. Run after a build:
#   bash tools/preview/circuit_shots.sh [build dir] [seconds after GO, default 4]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-4}"
if [ -z "${CIRCUIT_SHOT:-}" ]; then
    for description in "$build"/game/data/circuits/*; do
        name="$(basename "${description%.*}")"
        CIRCUIT_SHOT="$name" bash "${BASH_SOURCE[0]}" "$build" "$seconds" || exit 1
    done
    exit 0
fi

source "$root/tests/blackbox/lib/gamerun.sh"
gamerun_setup "shot_$CIRCUIT_SHOT" "$build/game"
printf '{"race": {"circuit": "%s", "opponents": 1, "laps": 1, "difficulty": "normal"}}\n' "$CIRCUIT_SHOT" \
    > "$work/config/settings.json"
gamerun_start

start_game=(640 362)   # main menu, first button of the centre tray
apply=(1210 342)       # car selection, first button of the right tray
quit_race=(640 385)    # pause menu, second button of the centre tray
quit_game=(640 430)    # main menu, third button of the centre tray

wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
click_until "${start_game[@]}" "\[CarSelectState\] car selection ready" || fail "no car selection"
sleep 1
click_until "${apply[@]}" "\[PlayState\] race ready" || fail "the race did not start"
grep "\[PlayState\] race ready" "$log" | tail -1 | grep -q "$CIRCUIT_SHOT\|stage 1 with car1$" ||
    fail "not the race on $CIRCUIT_SHOT: $(grep "race ready" "$log" | tail -1)"
wait_log "\[PlayState\] go$" 30 || fail "no GO"
window="$(xdotool search --name "Team Ravelin Game" | head -1)"
xdotool windowfocus --sync "$window" >/dev/null 2>&1
xdotool keydown w; sleep "$seconds"; xdotool keyup w
xdotool key Print
sleep 2
shot="$(ls -t "$work"/screenshot*.jpg 2>/dev/null | head -1)"
[ -n "$shot" ] || fail "no screenshot"
cp "$shot" "$root/docs/images/circuit_${CIRCUIT_SHOT,,}_chase.jpg"
xdotool key Escape
wait_log "\[PauseState\] race paused" 30
click_until "${quit_race[@]}" "\[PlayState\] race left"
click_until_exit "${quit_game[@]}" 60
say "docs/images/circuit_${CIRCUIT_SHOT,,}_chase.jpg"
