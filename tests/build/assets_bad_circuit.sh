#!/usr/bin/env bash
# A circuit whose description is damaged is left out of the build with its
# file, line and why in the generator's output; every other circuit is still
# built and the generator succeeds.
#   assets_bad_circuit.sh GENERATOR SOURCE_DIR PLUGIN_DIR
set -euo pipefail
generator="$1"; source="$2"; plugins="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source/data" "$work/game/config"
cp -r "$source/data/circuits" "$work/source/data/circuits"
# Seven gates: a lap needs eight.
sed -e 's/^name Track3$/name Broken/' -e 's/^gates evenly 8 /gates evenly 7 /' \
    "$source/data/circuits/Track3.circuit" > "$work/source/data/circuits/Broken.circuit"
line=$(grep -n '^gates evenly 7 ' "$work/source/data/circuits/Broken.circuit" | cut -d: -f1)
cp -r "$source/media" "$work/game/media"
cp -r "$source/data/." "$work/game/"
"$generator" "$work/game" "$work/source" "$plugins" > "$work/log" 2>&1 ||
    { echo "the generator failed:"; tail -5 "$work/log"; exit 1; }
expected="circuit left out: $work/source/data/circuits/Broken.circuit:$line: 7 gates; a lap needs 8"
grep -qF "$expected" "$work/log" || { echo "no '$expected' in the output:"; grep AssetGen "$work/log"; exit 1; }
if ls "$work/game" "$work/game/media/general" | grep -q '^Broken' || [ -e "$work/game/media/circuits/Broken" ]; then
    echo "files of the left-out circuit were written"; exit 1
fi
for circuit in "$source"/data/circuits/*.circuit; do
    name=$(basename "$circuit" .circuit)
    # Track3's media among the general media, every other circuit's in a folder of its own.
    own=("media/circuits/$name/$name.mesh" "media/circuits/$name/$name.material" "media/circuits/$name/map_${name,,}.png")
    [ "$name" = Track3 ] && own=("media/general/testTrack3.mesh" "media/general/map_track3.png")
    for file in "$name.track" "$name.wpnlocation" "$name.chklocation" "$name.minimap" \
                "media/general/${name}_preview.png" "${own[@]}"; do
        [ -s "$work/game/$file" ] || { echo "$file was not built"; exit 1; }
    done
done
echo "the damaged circuit left out with its line, $(ls "$source"/data/circuits | wc -l) others built"
