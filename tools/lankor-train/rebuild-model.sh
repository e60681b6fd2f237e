#!/usr/bin/env bash
# rebuild-model.sh WORKDIR BUILD_DIR
# Rebuilds the landmark model file from its sources: fetches and annotates the training faces,
# trains the eye, nose, mouth-corner and shape-model blocks, chains them into lankor.dat and writes
# its manifest, then evaluates it on the held-out faces and, source by source, with each source
# held out whole while the rest trains (about an hour on three cores, less with LANKOR_LOSO_JOBS
# folds at once; LANKOR_SKIP_LOSO=1 leaves that out). BUILD_DIR is a configured build folder (a
# release build trains in minutes); the results go to WORKDIR/model, to be copied to lankor/model/
# by hand after a look at the numbers and the sample portraits. LANKOR_RECIPE=plain rebuilds with
# the recipe of the earlier model (25 modes, no degraded copies, the first three sources), the
# default "augmented" with the recipe in settings.txt; LANKOR_RECIPE=turned adds the turned and
# tilted shape copies and turned mouth-corner copies of settings-turned.txt.
set -euo pipefail
work=$(realpath -m "$1")
build=$(realpath "$2")  # the steps below run in WORKDIR
bin=$build/bin
here=$(dirname "$(realpath "$0")")
predictor=/usr/share/dlib/shape_predictor_68_face_landmarks.dat
recipe=${LANKOR_RECIPE:-augmented}
settings=$here/settings.txt
if [ "$recipe" = plain ]; then settings=$here/settings-plain.txt; fi
extra=()
if [ "$recipe" = turned ]; then extra=("$here/settings-turned.txt"); fi

cmake --build "$build" --target lankor-annotate lankor-train lankor-eval
bash "$here/fetch-data.sh" "$work" "$bin"

# Annotate on three cores; the face files are sorted by the trainer, so the order does not matter.
cd "$work"
rm -rf faces parts loso && mkdir -p faces parts model loso
split -n l/3 -d list.txt parts/list.
for i in 0 1 2; do
  mkdir -p "faces/$i"
  "$bin/lankor-annotate" "parts/list.0$i" "faces/$i" > "parts/annotate.$i.log" &
done
wait
cat parts/annotate.*.log

# The held-out folds train beside the model itself: they share nothing but the faces.
if [ "${LANKOR_SKIP_LOSO:-0}" != 1 ]; then
  bash "$here/../lankor-eval/leave-one-source-out.sh" "$work" "$build" > /dev/null &
  loso=$!
else
  echo "(not run)" > loso/table.txt
fi
bash "$here/train-blocks.sh" faces "$bin" model
"$bin/lankor-eval" faces model/lankor.dat > model/eval.txt
if [ -n "${loso:-}" ]; then wait "$loso"; fi

{
  echo "lankor.dat  sha256 $(sha256sum model/lankor.dat | cut -d' ' -f1)  $(stat -c %s model/lankor.dat) bytes"
  echo "Rebuilt by tools/lankor-train/rebuild-model.sh (training-time tools only; nothing of them ships)."
  echo
  echo "Sources (fetched by fetch-data.sh at pinned versions, checked by sha256):"
  (cd src && sha256sum ./*)
  if [ "$recipe" != plain ]; then cat "$here/sources.txt"; fi
  echo "Annotator: Debian libdlib-data $(dpkg-query -W -f='${Version}' libdlib-data)," \
       "shape_predictor_68_face_landmarks.dat sha256 $(sha256sum "$predictor" | cut -d' ' -f1)"
  echo "  (trained on the iBUG 300-W data, whose licence excludes commercial use)"
  echo "Face boxes: Debian opencv-data $(dpkg-query -W -f='${Version}' opencv-data), haarcascade_frontalface_alt.xml"
  echo
  echo "Recipe: LANKOR_RECIPE=$recipe"
  cat "$settings" "${extra[@]}"
  echo
  echo "Annotation:"; cat parts/annotate.*.log
  echo; echo "Eye block:"; cat model/eye.log
  echo; echo "Nose block:"; cat model/nose.log
  echo; echo "Mouth-corner block:"; cat model/mouth.log
  echo; echo "Shape-model block:"; cat model/shape.log
  echo; echo "Held-out evaluation (lankor-eval, held out by person):"; cat model/eval.txt
  echo; echo "Leave-one-source-out evaluation (each source held out whole while the rest trains):"
  cat loso/table.txt
} > model/MANIFEST.txt
echo "rebuild-model: $work/model/lankor.dat and MANIFEST.txt"
