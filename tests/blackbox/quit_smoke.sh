#!/usr/bin/env bash
# The real program under its own Xvfb: it reaches the main menu, a real
# mouse click (xdotool) on "Quit" ends it with exit code 0, and its log holds
# no exception. Runs in a private copy of the game directory.
#   bash quit_smoke.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup quit_smoke "${1:?game directory}"
gamerun_start

# The menu is up once the loading state has created the car material and the
# first frames are drawn; keep clicking "Quit" (centre of the 1280 x 720
# window) until the program ends.
wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
for _ in $(seq 1 60); do
    kill -0 "$game_pid" 2>/dev/null || break
    xdotool mousemove 640 431 sleep 0.2 click 1 >/dev/null 2>&1
    sleep 0.5
done
wait_exit 5 || fail "the program is still running after the clicks"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
grep -qi "exception" "$log" && fail "the log reports an exception"
grep -q "Render System=OpenGL Rendering Subsystem" "$work/config/Ogre.cfg" || fail "configuration not saved"
say "ok"
