#!/usr/bin/env bash
# Started from another directory (here one that looks like the source tree:
# a config/ with templates only), the program finds its game directory
# beside its executable, reaches the main menu, quits with exit code 0, and
# writes nothing where it was started: its log and settings are in the game
# directory's config/.
#   bash run_from_anywhere.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup run_from_anywhere "${1:?game directory}"
# The program itself in the private copy, so "beside the executable" is it.
rm "$work/ravelin"
cp "$game/ravelin" "$work/ravelin"
gamerun_from="$(mktemp -d /tmp/ravelin_elsewhere_XXXXXX)"
trap 'gamerun_cleanup; rm -rf "$gamerun_from"' EXIT
mkdir "$gamerun_from/config"
touch "$gamerun_from/config/resources.cfg.in"
listing_before="$(cd "$gamerun_from" && find . | sort)"
gamerun_start

wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
click_until_exit 640 431 60 || fail "the program is still running after the clicks"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
grep -q "Render System=OpenGL Rendering Subsystem" "$work/config/Ogre.cfg" || fail "configuration not saved"
[ "$listing_before" = "$(cd "$gamerun_from" && find . | sort)" ] ||
    fail "the program wrote where it was started: $(cd "$gamerun_from" && find . | sort | tr '\n' ' ')"
say "ok"
