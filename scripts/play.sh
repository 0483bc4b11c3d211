#!/usr/bin/env bash
# Installs what is missing, builds the game (the program, its generated
# assets and its game directory: no tests, no benchmarks) and starts it.
# The test command (scripts/test.sh) builds the rest in the same build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build"
bash "$root/scripts/install-deps.sh"
mkdir -p "$dir"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release > "$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"$(nproc)" --target ravelin
if [ -z "${DISPLAY:-}" ]; then
    echo "[play] no DISPLAY: running under a virtual X server (xvfb-run)"
    exec xvfb-run -a -s "-screen 0 1280x720x24 -noreset" "$dir/game/ravelin" "$@"
fi
exec "$dir/game/ravelin" "$@"
