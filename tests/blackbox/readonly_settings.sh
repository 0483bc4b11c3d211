#!/usr/bin/env bash
# Settings that cannot be saved cost the player the choice, not the game:
# with a read-only config/Ogre.cfg (run as an ordinary user, whom the mode
# stops), "Quit" still ends the program with exit code 0 and no error, and
# the log says the settings could not be saved.
#   bash readonly_settings.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup readonly_settings "${1:?game directory}"
as_player
chown -R nobody:nogroup "$work/config" "$work/media" 2>/dev/null
chmod a-w "$work/config/Ogre.cfg"
cfg_before="$(cat "$work/config/Ogre.cfg")"
# shellcheck disable=SC2086
gamerun_start $player

wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
click_until_exit 640 431 60 || fail "the program is still running after the clicks"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
grep -q "\[GameManager\] the settings could not be saved" "$log" || fail "the failed save is not logged"
grep -qi "exception has occurred" "$log" "$work/stderr.txt" && fail "the failed save was fatal"
[ "$cfg_before" = "$(cat "$work/config/Ogre.cfg")" ] || fail "Ogre.cfg changed"
say "ok"
