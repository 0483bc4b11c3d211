#!/usr/bin/env bash
# A player's car whose files are damaged (its scene cut in half, or its body
# mesh cut in half) cannot race: "Apply Changes" on it keeps the player in
# car selection with a message that says why, instead of starting a race
# without a car or with a car of garbage. Another car still races, and the
# game ends normally. One run of the game for each damage.
# Runs in a private copy of the game directory.
#   bash damaged_car.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup damaged_car "${1:?game directory}"

# The file cut in half, and the line car selection notes the car with.
cases=(
    "duneCar_v2.scene|car1: 'duneCar_v2.scene' gives no chassis"
    "duneCar_v2_body.mesh|car1: duneCar_v2.scene: duneCar_v2_body.mesh is damaged (no usable bounds)"
)
for entry in "${cases[@]}"; do
damaged="${entry%%|*}"
noticed="${entry#*|}"
say "$damaged cut in half"
rm -f "$log"

# The private copy gets its own car folder with the first car's file cut in half.
rm -rf "$work/media/car"
cp -rL "$game/media/car" "$work/media/car"
file="$work/media/car/$damaged"
[ -f "$file" ] || fail "no $damaged in the game directory"
head -c $(( $(stat -c %s "$file") / 2 )) "$file" > "$file.half" && mv "$file.half" "$file"

start_game=(640 362)       # main menu, first button of the centre tray
third_picture=(1042 477)   # car selection, the third carousel picture at rest
apply=(1210 342)           # car selection, first button of the right tray
ok_button=(640 484)        # the message's OK button, under its centred box
quit_race=(640 385)        # pause menu, second button of the centre tray
quit_game=(640 430)        # main menu, third button of the centre tray

gamerun_start
wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
click_until "${start_game[@]}" "\[CarSelectState\] car selection ready" 20 || fail "\"Start Game\" did not open car selection"
grep -qF "$noticed" "$log" || fail "car selection did not notice the damaged car"

# The first car is on show: Apply is refused with a message.
sleep 1
click_until "${apply[@]}" "car1 cannot race" 10 || fail "\"Apply Changes\" on the damaged car was not refused"
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "the program ended"
grep -q "\[PlayState\] race ready" "$log" && fail "a race started with the damaged car"
say "refused"

# The message goes with OK (clicked until it has gone: the next click on the
# third picture then chooses that car), and the third car races.
for _ in 1 2 3; do xdotool mousemove "${ok_button[@]}" sleep 0.2 click 1 >/dev/null 2>&1; sleep 0.5; done
xdotool mousemove "${third_picture[@]}" sleep 0.2 click 1 >/dev/null 2>&1
sleep 1
click_until "${apply[@]}" "\[PlayState\] race ready on stage 1 with car3" 20 || fail "the third car did not race"
say "race on car3"

window="$(xdotool search --name "Team Ravelin Game" | head -1)"
xdotool windowfocus --sync "$window" >/dev/null 2>&1
sleep 1
xdotool key Escape
wait_log "\[PauseState\] race paused" 60 || fail "Escape did not pause the race"
click_until "${quit_race[@]}" "\[PlayState\] race left" || fail "\"Quit to Main Menu\" did not end the race"
sleep 1
click_until_exit "${quit_game[@]}" 30 || fail "the program is still running"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
say "$damaged refused"
done
say "ok"
