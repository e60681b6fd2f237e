#!/usr/bin/env bash
# train-blocks.sh FACES BIN OUT
# Trains the eye, nose, mouth-corner and shape-model blocks on the training faces of FACES (split as
# LANKOR_HOLD_OUT_SOURCE or LANKOR_HELD_OUT_THIRD say) and chains them into OUT/lankor.dat; each
# trainer's report goes to OUT/<block>.log. With LANKOR_DETECTOR_BLOCKS naming a folder of eye, nose
# and mouth blocks (and their logs) that an earlier run trained on the same faces and split with the
# same detector trainer, those are taken instead of training them again: only the shape-model block
# is trained, for recipes that change nothing else.
set -euo pipefail
faces=$1 bin=$2 out=$3
mkdir -p "$out"
for kind in eye nose mouth; do
  from=${LANKOR_DETECTOR_BLOCKS:-}
  if [ -n "$from" ] && [ -f "$from/$kind.block" ]; then
    if [ "$(realpath "$from")" != "$(realpath "$out")" ]; then
      cp "$from/$kind.block" "$out/"
      if [ -f "$from/$kind.log" ]; then cp "$from/$kind.log" "$out/"; else echo "(taken from $from)" > "$out/$kind.log"; fi
    fi
  else
    "$bin/lankor-train" boost "$faces" "$kind" "$out/$kind.block" > "$out/$kind.log"
  fi
done
# The shape block takes the eye detector's offset from the eyelid centroid, which the trainer measures
# with the scan as it runs now; an eye block listed in eye-offsets.txt takes the offset its shipped
# model was trained with, so that a later change of the scan does not change the rebuilt model.
eye_sum=$(sha256sum "$out/eye.block" | cut -d' ' -f1)
recorded=$(awk -v sum="$eye_sum" '$1 == sum { print $2 }' "$(dirname "$(realpath "$0")")/eye-offsets.txt")
offset_env=()
if [ -n "$recorded" ]; then offset_env=("LANKOR_EYE_OFFSET=$recorded"); fi
env "${offset_env[@]}" "$bin/lankor-train" shape "$faces" "$out/eye.block" "$out/shape.block" > "$out/shape.log"
"$bin/lankor-train" assemble "$out/eye.block" "$out/nose.block" "$out/mouth.block" "$out/shape.block" \
  "$out/lankor.dat" 1
