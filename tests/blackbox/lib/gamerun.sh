# Shared by the black-box scripts: the real program in a private copy of the
# game directory, under its own Xvfb at 1280 x 720, and helpers that follow
# its log and click its widgets. Source it, then call gamerun_setup.
#
#   gamerun_setup NAME GAME_DIR   private directory in $work, Xvfb, DISPLAY;
#                                 everything is stopped and removed on exit
#   gamerun_start [WRAPPER...]    starts the program (optionally under a
#                                 wrapper such as valgrind); $game_pid,
#                                 output in $work/stdout.txt and stderr.txt;
#                                 from $work, or from $gamerun_from if set;
#                                 $gamerun_program instead of $work/ravelin
#   as_player                     sets $player, the wrapper that runs a
#                                 command as an ordinary user (nobody) when
#                                 the tests run as root, whom no file mode
#                                 stops; that user's $HOME is $work/home
#   wait_log PATTERN [SECONDS]    waits for a log line (default 60 s)
#   click_until X Y PATTERN [S]   clicks until the log shows PATTERN
#   wait_exit SECONDS             waits for the program to end; $exit_code
#   fail MESSAGE                  reports, shows the log's tail, exits 1

gamerun_cleanup() {
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "${work:-}" ] && rm -rf "$work"
}

say() { echo "[$gamerun_name] $*"; }
fail() { say "FAIL: $*"; [ -f "$log" ] && tail -20 "$log"; exit 1; }

gamerun_setup() {
    gamerun_name="$1"
    game="$(cd "${2:?game directory}" && pwd)"
    local src
    src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
    work="$(mktemp -d "/tmp/ravelin_${gamerun_name}_XXXXXX")"
    log="$work/config/Ogre.log"
    xvfb_pid=""; game_pid=""
    trap gamerun_cleanup EXIT

    # No shader cache folder: the program makes it.
    mkdir -p "$work/config" "$work/media"
    cp "$game/config/Plugins.cfg" "$game/config/resources.cfg" "$work/config/"
    cp "$src/config/Ogre.cfg.default" "$work/config/Ogre.cfg"
    local m f
    for m in "$game"/media/*; do
        [ "$(basename "$m")" = RTShaderLibCache ] || ln -s "$m" "$work/media/"
    done
    for f in "$game"/*; do [ -f "$f" ] && ln -s "$f" "$work/"; done
    [ -d "$game/data" ] && ln -s "$game/data" "$work/data"   # the circuit descriptions

    exec 3< <(Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp -noreset 2>/dev/null & echo "pid $!")
    read -r _ xvfb_pid <&3
    local number
    read -r -t 20 number <&3 || fail "Xvfb did not start"
    export DISPLAY=":$number" ALSOFT_DRIVERS=null RAVELIN_NO_ERROR_WINDOW=1
}

gamerun_start() {
    cd "${gamerun_from:-$work}"
    "$@" "${gamerun_program:-$work/ravelin}" > "$work/stdout.txt" 2> "$work/stderr.txt" &
    game_pid=$!
}

as_player() {
    mkdir -p "$work/home"
    if [ "$(id -u)" -ne 0 ]; then
        player="env HOME=$work/home"
        return
    fi
    # The ordinary user may not reach the build (a checkout under /root):
    # the private directory becomes a real copy, and the sanitizers'
    # suppression files are copied beside it.
    local link target var value file
    for link in "$work"/* "$work"/media/*; do
        [ -L "$link" ] || continue
        target="$(readlink -f "$link")"
        rm "$link"
        cp -r "$target" "$link"
    done
    for var in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        value="${!var:-}"
        [[ "$value" == *suppressions=* ]] || continue
        file="${value#*suppressions=}"
        file="${file%%:*}"
        cp "$file" "$work/home/$var.supp"
        export "$var=${value/"$file"/$work/home/$var.supp}"
    done
    chmod 755 "$work"
    chown -R nobody:nogroup "$work/home"
    player="setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=$work/home"
}

wait_log() {
    local pattern="$1" limit="${2:-60}"
    for _ in $(seq 1 $((limit * 4))); do
        grep -q -- "$pattern" "$log" 2>/dev/null && return 0
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.25
    done
    return 1
}

# Clicks (x, y) until the log shows the pattern, waiting `each` seconds after
# each click, at most 6 times: the state it starts may take a while to load,
# and a second click must not reach it.
click_until() {
    local x="$1" y="$2" pattern="$3" each="${4:-10}"
    for _ in $(seq 1 6); do
        xdotool mousemove "$x" "$y" sleep 0.2 click 1 >/dev/null 2>&1
        wait_log "$pattern" "$each" && return 0
    done
    return 1
}

# Clicks (x, y) -- the main menu's "Quit" -- every half second until the
# program ends, at most `tries` times, then waits for its exit code: the
# first clicks may land while the menu is still coming up.
click_until_exit() {
    local x="$1" y="$2" tries="${3:-60}"
    for _ in $(seq 1 "$tries"); do
        kill -0 "$game_pid" 2>/dev/null || break
        xdotool mousemove "$x" "$y" sleep 0.2 click 1 >/dev/null 2>&1
        sleep 0.5
    done
    wait_exit 5
}

wait_exit() {
    local limit="$1"
    for _ in $(seq 1 $((limit * 4))); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -0 "$game_pid" 2>/dev/null && return 1
    wait "$game_pid"; exit_code=$?
    game_pid=""
    return 0
}
