#!/usr/bin/env bash
# A fatal engine error reaches the player: the real program, started without
# the game's overlay script, stops at the main menu with an engine exception.
# Its message and full description go to standard error and the log, the
# message window "An exception has occurred!" opens on the display, and
# pressing Return in it ends the program with exit code 0 and no crash.
#   bash fatal_error.sh GAME_DIR
set -uo pipefail
game="$(cd "${1:?game directory}" && pwd)"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d /tmp/ravelin_fatal_XXXXXX)"
xvfb_pid=""; game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "[fatal_error] FAIL: $*"; cat "$work/stderr.txt" 2>/dev/null | tail -20; exit 1; }

mkdir -p "$work/config" "$work/media/RTShaderLibCache/materials" "$work/media/core"
cp "$game/config/Plugins.cfg" "$game/config/resources.cfg" "$work/config/"
cp "$src/config/Ogre.cfg.default" "$work/config/Ogre.cfg"
for m in "$game"/media/*; do
    case "$(basename "$m")" in RTShaderLibCache|core) ;; *) ln -s "$m" "$work/media/" ;; esac
done
# The core group without its overlay script: the console's overlays are missing.
for f in "$game"/media/core/*; do
    [ "$(basename "$f")" = ravelin.overlay ] || ln -s "$f" "$work/media/core/"
done
for f in "$game"/*; do [ -f "$f" ] && ln -s "$f" "$work/"; done

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
read -r -t 20 number <&3 || fail "Xvfb did not start"
export DISPLAY=":$number" ALSOFT_DRIVERS=null
unset RAVELIN_NO_ERROR_WINDOW

cd "$work"
"$work/ravelin" > "$work/stdout.txt" 2> "$work/stderr.txt" &
game_pid=$!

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

for _ in $(seq 1 40); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$game_pid" 2>/dev/null && fail "the program is still running after Return in the message window"
wait "$game_pid"; code=$?
game_pid=""
[ "$code" -eq 0 ] || fail "exit code $code"
grep -q "^An exception has occurred!" "$work/stderr.txt" || fail "no message on standard error"
grep -q "OverlayElement with name Info/Instruction not found" "$work/stderr.txt" || fail "the full description is not on standard error"
grep -q "\[main\] An exception has occurred!.*Info/Instruction" "$work/config/Ogre.log" || fail "the log does not hold the report"
echo "[fatal_error] ok"
