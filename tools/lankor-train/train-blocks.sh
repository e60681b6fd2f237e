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
"$bin/lankor-train" shape "$faces" "$out/eye.block" "$out/shape.block" > "$out/shape.log"
"$bin/lankor-train" assemble "$out/eye.block" "$out/nose.block" "$out/mouth.block" "$out/shape.block" \
  "$out/lankor.dat" 1
