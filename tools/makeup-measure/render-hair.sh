#!/usr/bin/env bash
# render-hair.sh BUILD PORTRAITS OUT [JOBS]
# Dyes the hair of every portrait that has strokes in hair/ (NAME.strokes, as render-makeup --hair
# reads them) into OUT/NAME.png, then scores the labelled boxes: makeup-measure hair.
set -uo pipefail
bin=$(realpath "$1")/bin
portraits=$(realpath "$2")
out=$(realpath -m "$3")
jobs=${4:-4}
hair=$(dirname "$(realpath "$0")")/hair
mkdir -p "$out"
for s in "$hair"/*.strokes; do
  name=$(basename "$s" .strokes)
  printf '%s\0' "$name"
done | xargs -0 -P "$jobs" -I{} "$bin/render-makeup" "$portraits/{}.png" --hair "$hair/{}.strokes" "$out/{}.png" \
  >/dev/null
"$bin/makeup-measure" hair "$portraits" "$hair" "$out"
