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
echo "two runs, $(find "$work/first" -type f | wc -l) files, the same to the byte"
