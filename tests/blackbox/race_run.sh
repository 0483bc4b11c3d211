#!/usr/bin/env bash
# The real program under its own Xvfb at 1280 x 720, played with real X input
# (xdotool, through the XTEST extension, so OIS reads them as it reads a
# keyboard and a mouse): main menu "Start Game" -> car selection, a click on
# the third picture -> "Apply Changes" -> the race: W held with taps of A
# and D at speed, a click, the screenshot key -> Escape -> "Quit to Main Menu" -> "Quit". It must end with
# exit code 0, a log without exceptions, the race on the third car, the car
# moved by W and never respawned, the click seen by the race and a JPEG
# screenshot written. The race's recording must then replay as the same race
# without a window ("replay verified") and play back in the window to its
# end, with Escape leading out.
# Runs in a private copy of the game directory.
#   bash race_run.sh GAME_DIR
#
# Key events go to the window that has the input focus. With no window
# manager the server's focus follows the pointer ("pointer root"): a key
# typed while the pointer is outside the game window never reaches it. The
# script focuses the game window itself before it types, so the keys stay
# real keyboard events wherever the pointer is.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup race_run "${1:?game directory}"
gamerun_start

# Places at 1280 x 720 (the trays centre their widgets; the carousel hangs
# from the middle of the right edge).
start_game=(640 362)       # main menu, first button of the centre tray
third_picture=(1042 477)   # car selection, the third carousel picture at rest
apply=(1210 342)           # car selection, first button of the right tray
quit_race=(640 385)        # pause menu, second button of the centre tray
quit_game=(640 430)        # main menu, third button of the centre tray

wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
click_until "${start_game[@]}" "\[CarSelectState\] car selection ready" 20 || fail "\"Start Game\" did not open car selection"
say "car selection"

# The carousel is at rest on the first picture when the state begins.
sleep 1
xdotool mousemove "${third_picture[@]}" sleep 0.2 click 1 >/dev/null 2>&1
sleep 1   # the choice reaches the car on show with the next frames
click_until "${apply[@]}" "\[PlayState\] race ready" 20 || fail "\"Apply Changes\" did not start the race"
grep -q "\[PlayState\] race ready on stage 1 with car3" "$log" || fail "the race did not get the third car"
say "race on car3"

window="$(xdotool search --name "Team Ravelin Game" | head -1)"
[ -n "$window" ] || fail "no game window"
xdotool windowfocus --sync "$window" >/dev/null 2>&1 || fail "could not focus the game window"

wait_log "\[PlayState\] go" 30 || fail "the countdown did not reach GO"
sleep 1   # the cars settle on their wheels
# W held; at speed a short tap of A, then of D, as a new player steers.
xdotool keydown w; sleep 5
xdotool keydown a; sleep 0.3; xdotool keyup a; sleep 1
xdotool keydown d; sleep 0.3; xdotool keyup d; sleep 1
xdotool keyup w
xdotool click 1          # in place: a motion would turn the chase camera
xdotool key Print
for _ in $(seq 1 60); do
    grep -q "\[PlayState\] screenshot written" "$log" && break
    sleep 0.25
done
shot="$(ls "$work"/screenshot*.jpg 2>/dev/null | head -1)"
[ -n "$shot" ] || fail "the screenshot key wrote no file"
[ "$(head -c 3 "$shot" | od -An -tx1 | tr -d ' ')" = "ffd8ff" ] || fail "$shot is not a JPEG file"
say "screenshot $(basename "$shot")"

xdotool key Escape
wait_log "\[PauseState\] race paused" 60 || fail "Escape did not pause the race"
click_until "${quit_race[@]}" "\[PlayState\] race left" || fail "\"Quit to Main Menu\" did not end the race"
summary="$(grep "\[PlayState\] race left" "$log" | tail -1)"
say "${summary#*\] }"
driven="$(sed -n 's/.*ended \([0-9.]*\) units.*/\1/p' <<< "$summary")"
clicks="$(sed -n 's/.*clicked \([0-9]*\) times.*/\1/p' <<< "$summary")"
awk -v d="$driven" 'BEGIN { exit !(d > 0.5) }' || fail "W did not move the car ($driven units)"
respawns="$(sed -n 's/.*respawns: player \([0-9]*\).*/\1/p' <<< "$summary")"
[ "${respawns:-x}" = 0 ] || fail "the player's car respawned (${respawns:-no count}): $(grep '\[Car\] userCar1 respawned' "$log" | head -3)"
[ "${clicks:-0}" -ge 1 ] || fail "the click did not reach the race"

# Back in the main menu: "Quit" until the program ends.
click_until_exit "${quit_game[@]}" 60 || fail "the program is still running after the clicks"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
grep -qi "exception" "$log" && fail "the log reports an exception"

# The race was recorded, and the recording is the same race when replayed
# without a window.
replay="$(sed -n 's/.*\[PlayState\] replay written to \([^ ]*\) .*/\1/p' "$log" | tail -1)"
[ -n "$replay" ] && [ -f "$work/$replay" ] || fail "the race was not recorded: $(grep -i 'replay\|record' "$log" | tail -2)"
say "recorded $replay ($(stat -c %s "$work/$replay") bytes)"
verdict="$(cd "$work" && ./ravelin --replay "$replay" --headless 2>&1)"
status=$?
say "$verdict"
[ "$status" -eq 0 ] && grep -q "^replay verified" <<< "$verdict" || fail "the recorded race does not replay (status $status)"

# Played back in the window: straight into the race, to the replay's end;
# Escape still pauses and leads out.
cat > "$work/playback.sh" <<SCRIPT
#!/bin/sh
exec "$work/ravelin" --replay "$replay"
SCRIPT
chmod +x "$work/playback.sh"
mv "$log" "$work/race.log"   # the playback's log starts afresh
gamerun_program="$work/playback.sh" gamerun_start
wait_log "\[PlayState\] race ready on stage 1 with car3" 240 || fail "--replay did not start the recorded race"
wait_log "\[PlayState\] replay finished after" 120 || fail "the replay did not play to its end"
grep -q "\[PlayState\] recording the race" "$log" && fail "the playback was recorded as a race"
window="$(xdotool search --name "Team Ravelin Game" | head -1)"
xdotool windowfocus --sync "$window" >/dev/null 2>&1 || fail "could not focus the game window"
xdotool key Escape
wait_log "\[PauseState\] race paused" 60 || fail "Escape did not pause the replay"
click_until "${quit_race[@]}" "\[PlayState\] race left" || fail "\"Quit to Main Menu\" did not end the replay"
click_until_exit "${quit_game[@]}" 60 || fail "the program is still running after the replay"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code after the replay"
say "replayed in the window"
say "ok"
