#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from its directory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
cd "$root/build/game"
if [ -z "${DISPLAY:-}" ]; then
    echo "[play] no DISPLAY: running under a virtual X server (xvfb-run)"
    exec xvfb-run -a -s "-screen 0 1280x720x24" ./ravelin
fi
exec ./ravelin
