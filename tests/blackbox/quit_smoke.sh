#!/usr/bin/env bash
# The real program under its own Xvfb: it reaches the main menu, a real
# mouse click (xdotool) on "Quit" ends it with exit code 0, and its log holds
# no exception. Runs in a private copy of the game directory.
#   bash quit_smoke.sh GAME_DIR
set -uo pipefail
game="$(cd "${1:?game directory}" && pwd)"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d /tmp/ravelin_quit_XXXXXX)"
xvfb_pid=""; game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "[quit_smoke] FAIL: $*"; [ -f "$work/config/Ogre.log" ] && tail -20 "$work/config/Ogre.log"; exit 1; }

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

# The menu is up once the loading state has created the car material and the
# first frames are drawn; keep clicking "Quit" (centre of the 1280 x 720
# window) until the program ends.
for _ in $(seq 1 120); do
    if ! kill -0 "$game_pid" 2>/dev/null; then break; fi
    if grep -q "Finished loading resource group RTShaderSystemMaterialsGroup" "$work/config/Ogre.log" 2>/dev/null; then
        xdotool mousemove 640 431 sleep 0.2 click 1 >/dev/null 2>&1
    fi
    sleep 0.5
done
if kill -0 "$game_pid" 2>/dev/null; then fail "the program is still running after the clicks"; fi
wait "$game_pid"; code=$?
game_pid=""
[ "$code" -eq 0 ] || fail "exit code $code"
grep -qi "exception" "$work/config/Ogre.log" && fail "the log reports an exception"
grep -q "Render System=OpenGL Rendering Subsystem" "$work/config/Ogre.cfg" || fail "configuration not saved"
echo "[quit_smoke] ok"
