#!/usr/bin/env bash
# The asset generator makes the same files from the same sources: run twice
# into two fresh game directories (the hand-made media and data copied in
# first, as the build does), every file it writes is the same to the byte.
# A value read before it was ever set shows here as a mesh that differs.
#   assets_repeat.sh GENERATOR SOURCE_DIR PLUGIN_DIR
set -euo pipefail
generator="$1"; source="$2"; plugins="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for run in first second; do
    mkdir -p "$work/$run/config"
    cp -r "$source/media" "$work/$run/media"
    cp -r "$source/data/." "$work/$run/"
    "$generator" "$work/$run" "$source" "$plugins" > "$work/$run.log" 2>&1 ||
        { echo "the generator failed:"; tail -5 "$work/$run.log"; exit 1; }
done
if ! diff -r "$work/first" "$work/second" > "$work/differences"; then
    echo "two runs of the generator wrote different files:"
    head -20 "$work/differences"
    exit 1
fi
# Each circuit's own folder is loaded as a resource group alone: its script
# defines every material its mesh names, and every picture the script names
# (other than a "$variable" of an abstract material) lies beside it.
folders=0
for folder in "$work/first/media/circuits"/*/; do
    name="$(basename "$folder")"
    script="$folder/$name.material"
    [ -s "$folder/$name.mesh" ] && [ -s "$script" ] || { echo "$folder has no mesh or no material script"; exit 1; }
    for material in $(strings "$folder/$name.mesh" | grep -E '^Ravelin/[A-Za-z/]+$' | sort -u); do
        grep -qE "^(abstract )?material $material( |\$)" "$script" || { echo "$script lacks $material"; exit 1; }
    done
    for picture in $(sed -nE -e 's/^ *texture ([^ ]+).*/\1/p' -e 's/^ *set \$tex "([^"]+)"/\1/p' \
                                -e 's/^ *cubic_texture (([^ ]+ ){6}).*/\1/p' "$script" | tr ' ' '\n' | grep -v '^\$' | sort -u); do
        [ -s "$folder/$picture" ] || { echo "$folder lacks $picture, which its script names"; exit 1; }
    done
    folders=$((folders + 1))
done
[ "$folders" -ge 1 ] || { echo "no circuit has a folder of its own"; exit 1; }
echo "two runs, $(find "$work/first" -type f | wc -l) files, the same to the byte; $folders circuit folders complete"
