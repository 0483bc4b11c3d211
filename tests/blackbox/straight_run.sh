#!/usr/bin/env bash
# W alone down Track3's start straight, as a new player tries it: the real
# program under its own Xvfb, played with real X input (xdotool). For each
# of the three cars, three races: main menu "Start Game" -> car selection,
# the mouse wheel to the car -> "Apply Changes" -> the race: two seconds
# after GO, W held for 8 seconds and nothing else, then Escape (the race stops where it is) ->
# "Quit to Main Menu". Every race must leave the player's car unhurt: no
# wall hit, its hit points at 100, no respawn. The computer's car starts
# beside the player's and, as the frames fall, sometimes across its nose: a
# race in which the two cars touched says nothing of the player's line, so
# it is reported and run again (at most two more a car); three clean races
# a car are still needed.
# Runs in a private copy of the game directory.
#   bash straight_run.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup straight_run "${1:?game directory}"
gamerun_start

# Places at 1280 x 720 (the trays centre their widgets).
start_game=(640 362)       # main menu, first button of the centre tray
apply=(1210 342)           # car selection, first button of the right tray
stage=(640 560)            # car selection, over the car on show: the wheel turns the carousel
quit_race=(640 385)        # pause menu, second button of the centre tray
quit_game=(640 430)        # main menu, third button of the centre tray

# Lines of the log matching a pattern.
count() { grep -c -- "$1" "$log" 2>/dev/null; }
# Clicks (x, y) until the log has more lines matching the pattern than it
# had: the same screens come back race after race.
click_for_more() {
    local x="$1" y="$2" pattern="$3" had
    had="$(count "$pattern")"
    for _ in $(seq 1 6); do
        xdotool mousemove "$x" "$y" sleep 0.2 click 1 >/dev/null 2>&1
        for _ in $(seq 1 40); do
            [ "$(count "$pattern")" -gt "$had" ] && return 0
            kill -0 "$game_pid" 2>/dev/null || return 1
            sleep 0.25
        done
    done
    return 1
}

wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
races=0
for car in 1 2 3; do
    run=0; touched=0
    while [ "$run" -lt 3 ]; do
        run=$((run + 1))
        click_for_more "${start_game[@]}" "\[CarSelectState\] car selection ready" ||
            fail "\"Start Game\" did not open car selection"
        sleep 1
        # Car selection starts on the first car; each turn of the wheel
        # towards the player selects the next.
        for _ in $(seq 2 "$car"); do
            xdotool mousemove "${stage[@]}" sleep 0.2 click 5 >/dev/null 2>&1
            sleep 0.5
        done
        sleep 1
        races_started=$(( $(count "\[PlayState\] race ready") + 1 ))
        click_for_more "${apply[@]}" "\[PlayState\] race ready" || fail "\"Apply Changes\" did not start race $car.$run"
        grep "\[PlayState\] race ready" "$log" | tail -1 | grep -q "with car$car" ||
            fail "race $car.$run is not on car$car: $(grep "\[PlayState\] race ready" "$log" | tail -1)"

        window="$(xdotool search --name "Team Ravelin Game" | head -1)"
        [ -n "$window" ] || fail "no game window"
        xdotool windowfocus --sync "$window" >/dev/null 2>&1 || fail "could not focus the game window"
        # The countdown first; then the computer's car gets away, as a newcomer
        # reading the HUD lets it, and W alone takes the player's car down the
        # straight behind it.
        for _ in $(seq 1 80); do
            [ "$(count "\[PlayState\] go$")" -ge "$races_started" ] && break
            sleep 0.25
        done
        sleep 2
        xdotool keydown w; sleep 8; xdotool keyup w
        paused="$(count "\[PauseState\] race paused")"
        xdotool key Escape
        for _ in $(seq 1 240); do
            [ "$(count "\[PauseState\] race paused")" -gt "$paused" ] && break
            sleep 0.25
        done
        [ "$(count "\[PauseState\] race paused")" -gt "$paused" ] || fail "Escape did not pause race $car.$run"
        click_for_more "${quit_race[@]}" "\[PlayState\] race left" || fail "\"Quit to Main Menu\" did not end race $car.$run"
        summary="$(grep "\[PlayState\] race left" "$log" | tail -1)"
        say "car$car run $run: ${summary#*race left: }"
        driven="$(sed -n 's/.*ended \([0-9.]*\) units.*/\1/p' <<< "$summary")"
        awk -v d="$driven" 'BEGIN { exit !(d > 50) }' || fail "W did not take car$car down the straight ($driven units)"
        contacts="$(sed -n 's/.*car contacts \([0-9]*\).*/\1/p' <<< "$summary")"
        if [ "${contacts:-0}" -gt 0 ] && [ "$touched" -lt 2 ]; then
            say "car$car run $run touched the computer's car: not counted, run again"
            touched=$((touched + 1)); run=$((run - 1))
            sleep 2
            continue
        fi
        respawns="$(sed -n 's/.*respawns: player \([0-9]*\).*/\1/p' <<< "$summary")"
        [ "${respawns:-x}" = 0 ] || fail "car$car respawned in run $run"
        walls="$(sed -n 's/.*wall hits \([0-9]*\).*/\1/p' <<< "$summary")"
        [ "${walls:-x}" = 0 ] || fail "car$car hit the wall in run $run"
        points="$(sed -n "s/.*player's hit points \([0-9-]*\).*/\1/p" <<< "$summary")"
        [ "${points:-x}" = 100 ] || fail "car$car ended run $run with ${points:-no} hit points"
        races=$((races + 1))
        # Back in the main menu before the next race.
        sleep 2
    done
done
say "$races races, none touched a wall"

click_until_exit "${quit_game[@]}" 60 || fail "the program is still running after the clicks"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
