#!/usr/bin/env bash
# The install: `cmake --install BUILD --prefix P` puts the ravelin command,
# the game data, a desktop entry and an icon under P; the command answers
# --help and --version and refuses a bad option with one line and status 2. With P made read-only,
# the installed game started (as an ordinary user) from another directory
# reaches the main menu under Xvfb and quits with exit code 0; its settings,
# log and shader cache are in the user's folders ($HOME/.config/ravelin,
# $HOME/.cache/ravelin), and nothing is written under P or where it started.
#   bash install.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup install "${1:?game directory}"
build="$(cd "$game/.." && pwd)"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.txt" 2>&1 || { cat "$work/install.txt"; fail "install failed"; }
for f in bin/ravelin share/ravelin/config/Plugins.cfg share/ravelin/config/resources.cfg \
         share/ravelin/config/Ogre.cfg share/ravelin/test.car share/ravelin/Track3.track \
         share/ravelin/media/car share/ravelin/media/RTShaderLib share/ravelin/media/circuits/Canyon/Canyon.mesh \
         share/applications/ravelin.desktop share/icons/hicolor/256x256/apps/ravelin.png; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
for f in share/ravelin/config/Ogre.log share/ravelin/media/RTShaderLibCache share/ravelin/ravelin; do
    [ -e "$prefix/$f" ] && fail "installed what a run writes: $f"
done
grep -q "^Exec=ravelin$" "$prefix/share/applications/ravelin.desktop" || fail "desktop entry"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$prefix/share/applications/ravelin.desktop" || fail "desktop entry does not validate"
fi
# A PNG whose header says 256 x 256.
icon="$prefix/share/icons/hicolor/256x256/apps/ravelin.png"
[ "$(head -c 24 "$icon" | od -An -tx1 -v | tr -d ' \n')" = \
  "89504e470d0a1a0a0000000d494844520000010000000100" ] || fail "the icon is not a 256 x 256 PNG"

# The installed command answers before anything of the engine starts.
"$prefix/bin/ravelin" --help > "$work/help.txt" 2>&1 || fail "--help: exit $?"
grep -q "Usage: ravelin" "$work/help.txt" || fail "--help: $(head -3 "$work/help.txt")"
"$prefix/bin/ravelin" --version | grep -Eq "^ravelin [0-9]+\.[0-9]+\.[0-9]+$" || fail "--version"
"$prefix/bin/ravelin" --bogus > "$work/bogus.txt" 2>&1; code=$?
[ "$code" -eq 2 ] && [ "$(wc -l < "$work/bogus.txt")" -eq 1 ] || fail "--bogus: exit $code, $(cat "$work/bogus.txt")"

chmod -R a-w "$prefix"
installed_before="$(find "$prefix" | sort)"
as_player
gamerun_from="$work/elsewhere"
mkdir -p "$gamerun_from"
gamerun_program="$prefix/bin/ravelin"
log="$work/home/.config/ravelin/Ogre.log"
# shellcheck disable=SC2086
gamerun_start $player env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME

wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 ||
    fail "no main menu: $(cat "$work/stdout.txt" "$work/stderr.txt")"
click_until_exit 640 431 60 || fail "the program is still running after the clicks"
chmod -R u+w "$prefix"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
grep -q "Render System=OpenGL Rendering Subsystem" "$work/home/.config/ravelin/Ogre.cfg" ||
    fail "no configuration in the user's folder"
[ -d "$work/home/.cache/ravelin/RTShaderLibCache/materials" ] || fail "no shader cache in the user's folder"
grep -q "log in $log" "$work/stdout.txt" || fail "the terminal does not say where the log is: $(cat "$work/stdout.txt")"
[ "$installed_before" = "$(find "$prefix" | sort)" ] || fail "the game wrote under the prefix"
[ -z "$(ls -A "$gamerun_from")" ] || fail "the game wrote where it was started: $(ls -A "$gamerun_from")"
say "ok"
