#!/usr/bin/env bash
# Renders the car selection pictures (media/core/car_N.jpg, committed because
# making them needs a display) and the preview images of docs/images with
# ravelin_preview. Run after a build:
#   bash tools/preview/make_pictures.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
preview="$build/tools/preview/ravelin_preview"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$root/docs/images"

n=1
for car in duneCar_v2 haloCar_v2 BrinCar_v2; do
    "$preview" car "$car.scene" "$tmp/car_$n.png" 256 192 35 > /dev/null
    convert "$tmp/car_$n.png" -quality 92 "$root/media/core/car_$n.jpg"
    n=$((n + 1))
done
for car in duneCar_v2 haloCar_v2 BrinCar_v2 Base_Car10_reduced2; do
    "$preview" car "$car.scene" "$root/docs/images/$car.png" 480 360 35 > /dev/null
done
"$preview" track "$root/docs/images/track3_above.png" 900 > /dev/null
"$preview" hud "$root/docs/images/minimap.png" > /dev/null
"$preview" particle Examples/Fireworks "$root/docs/images/fireworks.png" 480 360 2.5 > /dev/null
"$preview" particle Examples/Smoke "$root/docs/images/smoke.png" 320 240 0.3 > /dev/null
"$preview" particle Examples/Aureola "$root/docs/images/aureola.png" 320 240 3 > /dev/null
"$preview" mesh AmmoBox.mesh "$root/docs/images/ammobox.png" 320 240 > /dev/null
"$preview" mesh ninja.mesh "$root/docs/images/ninja.png" 320 240 > /dev/null
"$preview" sky "$root/docs/images/sky.png" > /dev/null
# The same car through the shader generator on GL3Plus.
"$preview" --gl3 car haloCar_v2.scene "$root/docs/images/haloCar_v2_gl3.png" 480 360 35 > /dev/null
for f in "$root"/docs/images/*.png; do
    optipng -quiet "$f" 2> /dev/null || true
done
echo "pictures written to media/car and docs/images"
