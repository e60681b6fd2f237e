#!/usr/bin/env bash
# render-all.sh BUILD PORTRAITS OUT [JOBS]
# Renders every makeup feature on every portrait of PORTRAITS (NAME.png) with the program's own
# face location, one folder per feature in OUT (the names makeup-measure score reads), then scores
# them: makeup-measure score PORTRAITS OUT. A portrait whose face is not located is left out of
# that feature's folder. JOBS renderings run at once (default 4); FEATURES=REGEX renders only the
# features whose names match (the others' folders are scored as they are).
set -uo pipefail
build=$(realpath "$1")
portraits=$(realpath "$2")
out=$(realpath -m "$3")
jobs=${4:-4}
bin=$build/bin
lib=$build/runtime/Shangzhuang
mkdir -p "$out"

# feature name, then the render-makeup options ("preset N" renders built-in preset N).
features=(
  "lips-gloss|--lips gloss" "lips-flat|--lips flat" "lips-replace|--lips replace" "lips-normal|--lips normal"
  "lips-lipstick|--lips lipstick" "lips-liner|--lips liner"
  "lens-0|--lens-mode 0 --lens $lib/Tongkong/lens01.png" "lens-1|--lens-mode 1 --lens $lib/Tongkong/lens01.png"
  "lens-2|--lens-mode 2 --lens $lib/Tongkong/lens03.png" "lens-3|--lens-mode 3 --lens $lib/Tongkong/lens05.png"
  "eye-shadow|--eye-shadow ys-d-02.jpg" "eye-shadow-single|--eye-shadow dan-01.jpg"
  "eye-liner|--eyeliner yanxian01-l.jpg" "eye-lashes|--lashes jiemao01-l.jpg" "eye-lid|--eyelid auto"
  "foundation|--foundation 2" "powder|--powder 0" "blush-1|--blush 1" "blush-2|--blush 2" "brows|--brows computed"
  "preset-0|preset 0" "preset-1|preset 1" "preset-2|preset 2" "preset-3|preset 3" "preset-4|preset 4"
  "preset-5|preset 5" "preset-6|preset 6" "preset-7|preset 7"
)
list=$(mktemp)
trap 'rm -f "$list"' EXIT
for f in "$portraits"/*.png; do
  name=$(basename "$f" .png)
  for entry in "${features[@]}"; do
    feature=${entry%%|*}
    [[ $feature =~ ${FEATURES:-.} ]] || continue
    mkdir -p "$out/$feature"
    printf '%s\t%s\t%s\n' "$f" "${entry#*|}" "$out/$feature/$name.png" >> "$list"
  done
done
render() {
  local photo=$1 options=$2 target=$3
  [ -f "$target" ] && return 0
  if [[ $options == preset* ]]; then
    "$bin/render-preset" "$photo" "${options#preset }" "$target" >/dev/null 2>&1 && rm -f "${target%.png}-thumb.png"
  else
    # shellcheck disable=SC2086
    "$bin/render-makeup" "$photo" $options "$target" >/dev/null 2>&1
  fi
  return 0
}
export -f render
export bin
tr '\n' '\0' < "$list" | xargs -0 -P "$jobs" -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r a b c <<< "$1"; render "$a" "$b" "$c"' _ {}
"$bin/makeup-measure" score "$portraits" "$out"
