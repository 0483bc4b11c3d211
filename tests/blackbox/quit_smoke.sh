#!/usr/bin/env bash
# The real program under its own Xvfb: it reaches the main menu, a real
# mouse click (xdotool) on "Quit" ends it with exit code 0, and its log holds
# no exception. The terminal gets one line (the version and where the log
# is; the engine's log goes to its file only), and the shader cache folder,
# missing at the start, is made. Runs in a private copy of the game directory.
#   bash quit_smoke.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup quit_smoke "${1:?game directory}"
gamerun_start

# The menu is up once the loading state has created the car material and the
# first frames are drawn; keep clicking "Quit" (centre of the 1280 x 720
# window) until the program ends.
wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
click_until_exit 640 431 60 || fail "the program is still running after the clicks"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
grep -qi "exception" "$log" && fail "the log reports an exception"
grep -q "Render System=OpenGL Rendering Subsystem" "$work/config/Ogre.cfg" || fail "configuration not saved"
terminal="$(cat "$work/stdout.txt" "$work/stderr.txt")"
[ "$(wc -l <<< "$terminal")" -eq 1 ] || fail "the terminal got more than one line: $(head -5 <<< "$terminal")"
grep -q "^Ravelin 1\..*, log in $work/config/Ogre.log$" <<< "$terminal" || fail "terminal: $terminal"
[ -d "$work/media/RTShaderLibCache/materials" ] || fail "the shader cache folder was not made"
grep -q "created the shader cache folder" "$log" || fail "the log does not say the shader cache folder was made"
say "ok"
