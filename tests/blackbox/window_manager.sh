#!/usr/bin/env bash
# The window manager's requests, sent as a desktop sends them, to the real
# program under its own Xvfb: the window is resized (xdotool windowsize) and
# the menu is laid out again for the new size; then WM_DELETE_WINDOW (the
# close button's message, from a small X client) ends the game as "Quit"
# does: exit code 0, the configuration saved, every state left. The quit
# signals a session or a terminal sends (SIGTERM in a race, SIGINT and
# SIGHUP at the main menu) end it the same way, the race's recording
# finished and kept.
# Runs in a private copy of the game directory.
#   bash window_manager.sh GAME_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/gamerun.sh"
gamerun_setup window_manager "${1:?game directory}"

# The close button's message: a ClientMessage WM_PROTOCOLS / WM_DELETE_WINDOW
# sent to the window, as a window manager sends it.
cat > "$work/wmclose.c" <<'C'
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char** argv)
{
    Display* d = XOpenDisplay(NULL);
    if (!d || argc < 2) return 2;
    Window w = (Window)strtoul(argv[1], NULL, 0);
    XEvent e = {0};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
C
cc -o "$work/wmclose" "$work/wmclose.c" -lX11 || fail "could not build the X client"

# Resized: the window, the viewport and the trays follow. "Quit", the third
# button of the centre tray, then sits in the middle of the new size: a click
# there ends the game only if the menu was laid out again.
gamerun_start
wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
window="$(xdotool search --name "Team Ravelin Game" | head -1)"
[ -n "$window" ] || fail "no game window"
xprop -id "$window" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW || fail "the window does not take WM_DELETE_WINDOW"
xdotool windowsize "$window" 1024 640
wait_log "window resized to 1024 x 640; laid out again" 20 || fail "the resize was not handled"
click_until_exit 512 391 30 || fail "\"Quit\" is not where the resized menu puts it"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code after the resize"
say "resized and quit"

# Closed by the window manager.
# The engine writes its configuration afresh when the game ends: the marker
# line goes with that save.
rm -f "$log"
echo "# not saved yet" >> "$work/config/Ogre.cfg"
gamerun_start
wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
window="$(xdotool search --name "Team Ravelin Game" | head -1)"
[ -n "$window" ] || fail "no game window"
"$work/wmclose" "$window" || fail "could not send WM_DELETE_WINDOW"
wait_log "the window was closed: quitting" 20 || fail "the close request was not handled"
wait_exit 20 || fail "the program is still running after the close request"
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
grep -qi "exception" "$log" && fail "the log reports an exception"
grep -q "not saved yet" "$work/config/Ogre.cfg" && fail "configuration not saved"
grep -q "Render System=OpenGL Rendering Subsystem" "$work/config/Ogre.cfg" || fail "configuration lost"
say "closed"

# Signals: each ends the game as "Quit" does. SIGTERM comes during a race,
# whose recording must be finished into replays/ with no part file left.
start_game=(640 362)       # main menu, first button of the centre tray
apply=(1210 342)           # car selection, first button of the right tray
for signal in TERM INT HUP; do
    rm -f "$log"
    rm -rf "$work/replays"
    echo "# not saved yet" >> "$work/config/Ogre.cfg"
    gamerun_start
    wait_log "Finished loading resource group RTShaderSystemMaterialsGroup" 240 || fail "no main menu"
    if [ "$signal" = TERM ]; then
        click_until "${start_game[@]}" "\[CarSelectState\] car selection ready" 20 || fail "\"Start Game\" did not open car selection"
        sleep 1
        click_until "${apply[@]}" "\[PlayState\] race ready" 20 || fail "\"Apply Changes\" did not start the race"
        wait_log "\[PlayState\] recording the race into" 5 || fail "the race is not recorded"
        sleep 2
    fi
    kill -s "$signal" "$game_pid"
    wait_log "SIG$signal received: quitting" 20 || fail "SIG$signal was not handled"
    wait_exit 30 || fail "the program is still running after SIG$signal"
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after SIG$signal"
    grep -qi "exception" "$log" && fail "the log reports an exception after SIG$signal"
    grep -q "not saved yet" "$work/config/Ogre.cfg" && fail "configuration not saved after SIG$signal"
    if [ "$signal" = TERM ]; then
        grep -q "\[PlayState\] race left" "$log" || fail "the race was not left"
        ls "$work"/replays/*.part >/dev/null 2>&1 && fail "a part file is left: $(ls "$work/replays")"
        ls "$work"/replays/*.replay >/dev/null 2>&1 || fail "the race's recording was not kept"
    fi
    say "SIG$signal quits"
done
say "ok"
