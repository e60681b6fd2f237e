#!/usr/bin/env bash
# check-render-identity.sh BUILD_DIR OUT_DIR [REFERENCE_DIR]
#
# Renders every sample portrait of BUILD_DIR/runtime/"Default Pic" with render-makeup (every
# option it has, in a few combinations) and render-preset (every built-in preset) into OUT_DIR.
# With REFERENCE_DIR (an OUT_DIR of an earlier run) every file must be byte-identical to the one
# of the same name there; the script lists the ones that differ and fails. Used to show that a
# change of the code's shape leaves the renderer's output as it was.
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: $0 BUILD_DIR OUT_DIR [REFERENCE_DIR]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
out=$2
reference=${3:-}
runtime=$build/runtime
makeup=$build/bin/render-makeup
preset=$build/bin/render-preset
for f in "$makeup" "$preset"; do
  [[ -x $f ]] || { echo "$0: $f is missing; build render-makeup and render-preset" >&2; exit 2; }
done
shopt -s nullglob
portraits=("$runtime/Default Pic/"*.jpg)
[[ ${#portraits[@]} -gt 0 ]] || { echo "$0: no portraits in $runtime/Default Pic" >&2; exit 2; }
mkdir -p "$out"
# Leaks at exit are not what this compares; sanitizer builds run quietly.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

lens=$runtime/Shangzhuang/Tongkong/lens03.png
brow=$runtime/Shangzhuang/Meibi/png/mb02.png

# Brush strokes for --hair: every painted feature, with an erase and a smoothing change.
strokes=$out/strokes.txt
cat >"$strokes" <<'EOF'
feature 1
colour 120 40 30
brush 4.0 0.3 230 113 149
down 150 60
move 190 70
move 240 80
move 300 75
smoothing 12
erase on
down 200 70
move 230 75
erase off
feature 4
colour 90 60 160
down 170 250
move 200 245
move 220 250
feature 9
colour 220 90 110
down 160 330
move 180 340
move 190 350
feature 8
colour 200 30 60
down 220 420
move 240 425
move 260 420
EOF

# name|options
cases=(
  "lens-color|--lens $lens"
  "lens-modes|--lens-mode 0 --lens $lens --lens-mode 2 --lens $lens"
  "lens-softlight|--lens-mode 3 --lens $lens"
  "blush-1|--blush 1"
  "blush-2|--blush-angle 45 --blush-strength 60 --blush 2"
  "brows-computed|--brow-color 40,30,20 --brows computed"
  "brows-template|--brows $brow --remove"
  "eyelid|--eyelid auto"
  "foundation-heavy|--foundation-color D8B090 --foundation 1"
  "foundation-medium|--foundation 2"
  "foundation-light|--foundation 3 --powder 0"
  "powder-7|--powder 7"
  "powder-4|--foundation-color C89070 --powder 4"
  "lips-gloss|--lips gloss"
  "lips-flat|--lip-color 150,20,50 --lips flat"
  "lips-replace|--open-mouth --lips replace"
  "lips-normal|--lips normal"
  "lips-liner|--lips liner"
  "lips-lipstick|--lips lipstick"
  "hair|--hair $strokes"
  "everything|--foundation 2 --powder 0 --blush 2 --brows computed --eyelid auto --lens $lens --lips gloss"
)

status=0
for photo in "${portraits[@]}"; do
  base=$(basename "$photo" .jpg)
  for c in "${cases[@]}"; do
    name=${c%%|*}
    # shellcheck disable=SC2086  # the options are words
    if ! "$makeup" "$photo" --default-face ${c#*|} "$out/$base-$name.png" >"$out/$base-$name.txt" 2>&1; then
      echo "render-makeup failed: $base $name (see $out/$base-$name.txt)" >&2
      status=1
    fi
  done
  for n in $(seq 0 49); do
    file=$(printf '%s/Shangzhuang/quanzhuang/QuanZhuangFile/zr%03d.zr' "$runtime" "$n")
    [[ -f $file ]] || continue
    if ! "$preset" --default-face "$photo" "$n" "$out/$base-preset$n.png" >"$out/$base-preset$n.txt" 2>&1; then
      echo "render-preset failed: $base $n (see $out/$base-preset$n.txt)" >&2
      status=1
    fi
  done
done

if [[ -n $reference ]]; then
  compared=0
  for f in "$reference"/*.png; do
    name=$(basename "$f")
    compared=$((compared + 1))
    if [[ ! -f $out/$name ]]; then
      echo "missing: $name" >&2
      status=1
    elif ! cmp -s "$f" "$out/$name"; then
      echo "differs: $name" >&2
      status=1
    fi
  done
  for f in "$out"/*.png; do
    [[ -f $reference/$(basename "$f") ]] || { echo "new: $(basename "$f")" >&2; status=1; }
  done
  [[ $status -eq 0 ]] && echo "$compared images byte-identical to $reference"
fi
exit $status
