#!/usr/bin/env bash
# leave-one-source-out.sh WORKDIR BUILD_DIR [SOURCE...]
# The honest figure for a landmark model recipe: for each source (a photo source, or a video
# person) trains every block on all the other sources, evaluates on the held-out source, and prints
# the tallies over all held-out faces, per set, per source and per point group.
# WORKDIR holds the annotated faces (faces/) that rebuild-model.sh made; results go to
# WORKDIR/loso/<source>/ and the table to WORKDIR/loso/table.txt. LANKOR_LOSO_JOBS sources are
# trained at once (default 1; each trainer takes about 2 GB and LANKOR_TRAIN_THREADS cores).
# LANKOR_LOSO_DETECTORS names a folder with one folder per source holding that fold's detector
# blocks from an earlier run (see train-blocks.sh), when only the shape model's recipe changed.
# To try one detector's turned training (LANKOR_DETECTOR_TURN=eye|nose|mouth:SHARE:DEGREES:COPIES,
# with ":real" after it for a head turned as real heads turn, see lankor-train), leave that
# detector's block out of those folders: only it is trained again.
set -euo pipefail
work=$(realpath "$1")
bin=$(realpath "$2")/bin
here=$(dirname "$(realpath "$0")")
shift 2
sources=("$@")
[ ${#sources[@]} -gt 0 ] || sources=(opencv dlib clm johns kphotoalbum video-franck video-cap)
mkdir -p "$work/loso"
fold() {  # source
  local s=$1 out="$work/loso/$1"
  rm -rf "$out" && mkdir -p "$out"
  # A source with no faces in this set (not fetched) has nothing to hold out.
  local split
  split=$(LANKOR_HOLD_OUT_SOURCE="$s" "$bin/lankor-train" split "$work/faces")
  case "$split" in *"(0 held out)"*) echo "$s: no faces, skipped"; return 0 ;; esac
  echo "$s: training without it"
  LANKOR_HOLD_OUT_SOURCE="$s" LANKOR_DETECTOR_BLOCKS="${LANKOR_LOSO_DETECTORS:+$LANKOR_LOSO_DETECTORS/$s}" \
    bash "$here/../lankor-train/train-blocks.sh" "$work/faces" "$bin" "$out"
  LANKOR_HOLD_OUT_SOURCE="$s" LANKOR_EVAL_ROWS="$out/rows.tsv" "$bin/lankor-eval" "$work/faces" "$out/lankor.dat" \
    > "$out/eval.txt"
}
jobs=${LANKOR_LOSO_JOBS:-1}
running=0
for s in "${sources[@]}"; do
  fold "$s" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait
rows=()
for s in "${sources[@]}"; do [ -f "$work/loso/$s/rows.tsv" ] && rows+=("$work/loso/$s/rows.tsv"); done
"$bin/lankor-eval" table "${rows[@]}" | tee "$work/loso/table.txt"
