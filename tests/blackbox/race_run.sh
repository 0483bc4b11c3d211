#!/usr/bin/env bash
# The real program under its own Xvfb at 1280 x 720, played with real X input
# (xdotool, through the XTEST extension, so OIS reads them as it reads a
# keyboard and a mouse): main menu "Start Game" -> car selection, a click on
# the third picture -> "Apply Changes" -> the race: W held, a click, the
# screenshot key -> Escape -> "Quit to Main Menu" -> "Quit". It must end with
# exit code 0, a log without exceptions, the race on the third car, the car
# moved by W, the click seen by the race and a JPEG screenshot written.
# Runs in a private copy of the game directory.
#   bash race_run.sh GAME_DIR
#
# Key events go to the window that has the input focus. With no window
# manager the server's focus follows the pointer ("pointer root"): a key
# typed while the pointer is outside the game window never reaches it. The
# script focuses the game window itself before it types, so the keys stay
# real keyboard events wherever the pointer is.
set -uo pipefail
game="$(cd "${1:?game directory}" && pwd)"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d /tmp/ravelin_race_XXXXXX)"
log="$work/config/Ogre.log"
xvfb_pid=""; game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
say() { echo "[race_run] $*"; }
fail() { say "FAIL: $*"; [ -f "$log" ] && tail -20 "$log"; exit 1; }

# Waits up to $2 seconds (default 60) for a line of the log matching $1.
wait_log() {
    local pattern="$1" limit="${2:-60}"
    for _ in $(seq 1 $((limit * 4))); do
        grep -q -- "$pattern" "$log" 2>/dev/null && return 0
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.25
    done
    return 1
}
# Clicks (x, y) until the log shows $3, waiting $4 seconds (default 10)
# after each click, at most 6 times: the state it starts may take a while to
# load, and a second click must not reach it.
click_until() {
    local x="$1" y="$2" pattern="$3" each="${4:-10}"
    for _ in $(seq 1 6); do
        xdotool mousemove "$x" "$y" sleep 0.2 click 1 >/dev/null 2>&1
        wait_log "$pattern" "$each" && return 0
    done
    return 1
}

mkdir -p "$work/config" "$work/media/RTShaderLibCache/materials"
cp "$game/config/Plugins.cfg" "$game/config/resources.cfg" "$work/config/"
cp "$src/config/Ogre.cfg.default" "$work/config/Ogre.cfg"
for m in "$game"/media/*; do
    [ "$(basename "$m")" = RTShaderLibCache ] || ln -s "$m" "$work/media/"
done
for f in "$game"/*; do [ -f "$f" ] && ln -s "$f" "$work/"; done

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
read -r -t 20 number <&3 || fail "Xvfb did not start"
export DISPLAY=":$number" ALSOFT_DRIVERS=null RAVELIN_NO_ERROR_WINDOW=1

cd "$work"
"$work/ravelin" > "$work/stdout.txt" 2>&1 &
game_pid=$!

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

sleep 2   # the cars settle on their wheels
xdotool keydown w; sleep 6; xdotool keyup w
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
[ "${clicks:-0}" -ge 1 ] || fail "the click did not reach the race"

# Back in the main menu: "Quit" until the program ends.
for _ in $(seq 1 30); do
    kill -0 "$game_pid" 2>/dev/null || break
    xdotool mousemove "${quit_game[@]}" sleep 0.2 click 1 >/dev/null 2>&1
    sleep 1
done
if kill -0 "$game_pid" 2>/dev/null; then fail "the program is still running after the clicks"; fi
wait "$game_pid"; code=$?
game_pid=""
[ "$code" -eq 0 ] || fail "exit code $code"
grep -qi "exception" "$log" && fail "the log reports an exception"
say "ok"
