#!/usr/bin/env bash
# train-blocks.sh FACES BIN OUT
# Trains the eye, nose, mouth-corner and shape-model blocks on the training faces of FACES (split as
# LANKOR_HOLD_OUT_SOURCE or LANKOR_HELD_OUT_THIRD say) and chains them into OUT/lankor.dat; each
# trainer's report goes to OUT/<block>.log.
set -euo pipefail
faces=$1 bin=$2 out=$3
mkdir -p "$out"
"$bin/lankor-train" boost "$faces" eye "$out/eye.block" > "$out/eye.log"
"$bin/lankor-train" boost "$faces" nose "$out/nose.block" > "$out/nose.log"
"$bin/lankor-train" boost "$faces" mouth "$out/mouth.block" > "$out/mouth.log"
"$bin/lankor-train" shape "$faces" "$out/eye.block" "$out/shape.block" > "$out/shape.log"
"$bin/lankor-train" assemble "$out/eye.block" "$out/nose.block" "$out/mouth.block" "$out/shape.block" \
  "$out/lankor.dat" 1
