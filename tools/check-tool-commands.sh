#!/usr/bin/env bash
# check-tool-commands.sh BUILD_DIR
#
# The command lines of the makeup tools as a user meets them: --help answers with exit code 0,
# a bad or missing value is exit code 2 and writes nothing, modifiers apply wherever they stand,
# every bar-drawn feature changes the photo, a photo without a face is an error unless
# --default-face, and a .jpg name writes JPEG.
# Exit code 77 (skipped) when the build has no sample portraits or landmark model.
set -uo pipefail
build=$(cd "$1" && pwd)
bin=$build/bin
runtime=$build/runtime
photo="$runtime/Default Pic/model-1.jpg"
[[ -f $photo && -f $runtime/lankor.dat && -x $bin/render-makeup ]] || { echo "skipped: no portraits or model"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
expect() {  # expect CODE DESCRIPTION COMMAND...
  local code=$1 what=$2; shift 2
  "$@" >"$out/stdout" 2>"$out/stderr"
  local got=$?
  [[ $got == "$code" ]] || fail "$what: exit code $got, not $code"
}

for tool in render-makeup render-preset face-model fx-demo paint-demo contact-sheet lankor-locate visorel-detect \
            compose-view reshape-demo edit-overlay-demo popout-demo wizard-demo facepos-demo eyes-demo \
            brow-foundation-demo take-photo-demo webtip-shot eyeshadow-demo program-session; do
  [[ -x $bin/$tool ]] || continue
  expect 0 "$tool --help" "$bin/$tool" --help
  grep -q usage "$out/stdout" || fail "$tool --help prints no usage on stdout"
  expect 2 "$tool without arguments" "$bin/$tool"
done

# The screenshot demos take a file prefix first: --help answers, an unknown option is refused, and
# neither becomes the name of a file.
for tool in leftbar-demo frame-demo skin-demo dialog-demo fx-session lips-demo eyelid-hair-demo palette-demo \
            panel-demo bars-demo; do
  [[ -x $bin/$tool ]] || continue
  pushd "$out" >/dev/null
  expect 0 "$tool --help" "$bin/$tool" --help
  grep -q usage "$out/stdout" || fail "$tool --help prints no usage on stdout"
  expect 2 "$tool with an unknown option" "$bin/$tool" --hlep
  popd >/dev/null
  [[ -z $(ls "$out" | grep -v '^std') ]] || { fail "$tool wrote files for an option"; rm -f -- "$out"/-*; }
done

# Bad values: exit code 2 before any work, no file written, none named after an option.
expect 2 "blush mode out of range" "$bin/render-makeup" "$photo" --blush 7 "$out/a.png"
expect 2 "colour out of range" "$bin/render-makeup" "$photo" --lips gloss --lip-color 300,0,0 "$out/a.png"
expect 2 "unknown lip kind" "$bin/render-makeup" "$photo" --lips shiny "$out/a.png"
expect 2 "value missing before OUT" "$bin/render-makeup" "$photo" --blush "$out/a.png"
expect 2 "OUT missing" "$bin/render-makeup" "$photo" --lips gloss --open-mouth
expect 2 "preset number beyond the presets" "$bin/render-preset" "$photo" 50 "$out/a.png"
[[ -z $(ls "$out"/*.png 2>/dev/null) && ! -e ./--open-mouth ]] || fail "a rejected command line wrote a file"

# Modifiers apply wherever they stand.
expect 0 "modifier after" "$bin/render-makeup" "$photo" --lips gloss --lip-color 20,20,200 --blush 1 --blush-strength 80 "$out/after.png"
expect 0 "modifier before" "$bin/render-makeup" "$photo" --blush-strength 80 --lip-color 20,20,200 --lips gloss --blush 1 "$out/before.png"
cmp -s "$out/after.png" "$out/before.png" || fail "modifiers depend on their place"
[[ ! -s $out/stdout ]] || fail "render-makeup writes to stdout: $(head -1 "$out/stdout")"

# Every feature drawn through the bars and the view changes the photo.
expect 0 "no makeup" "$bin/render-makeup" "$photo" "$out/plain.png"
for feature in "--lips gloss" "--blush 1" "--brows computed" "--powder 0" "--lens $runtime/Shangzhuang/Tongkong/lens03.png"; do
  # shellcheck disable=SC2086
  expect 0 "$feature" "$bin/render-makeup" "$photo" $feature "$out/feature.png"
  cmp -s "$out/plain.png" "$out/feature.png" && fail "$feature left the photo as it was"
done

# JPEG by name.
expect 0 "JPEG output" "$bin/render-makeup" "$photo" --eye-shadow dan-01.jpg "$out/eyes.jpg"
[[ $(head -c 3 "$out/eyes.jpg" | od -An -tx1 | tr -d ' ') == ffd8ff ]] || fail "eyes.jpg is not JPEG"

# No face (a small crosshair picture): an error unless asked to go on.
noface="$runtime/Res Folder/Crosshair.png"
if [[ -f $noface ]]; then
  expect 1 "no face" "$bin/render-makeup" "$noface" --lips gloss "$out/c.png"
  [[ ! -e $out/c.png ]] || fail "no face still wrote a photo"
  expect 1 "no face, preset" "$bin/render-preset" "$noface" 0 "$out/d.png"
  expect 0 "no face with --default-face" "$bin/render-makeup" "$noface" --default-face --lips gloss "$out/c.png"
fi

# A tall photo (a strip of the portrait, 312 x 612: its grey copy 400 x 784 is taller than the landmark
# library takes) is located as the program locates it, in the grey copy shrunk to fit.
if [[ -x $bin/lankor-locate && -x $bin/contact-sheet ]]; then
  mkdir "$out/strip" && cp "$photo" "$out/strip/"
  "$bin/contact-sheet" "$out/strip" "$out/strip.png" 1 --crop 90,0,300,600 >/dev/null 2>&1 || fail "no strip of the photo"
  expect 0 "lankor-locate on a tall photo" "$bin/lankor-locate" "$out/strip.png" "$out/strip-points.png"
  [[ $(awk '$2 >= 0 && $2 < 312 && $3 >= 0 && $3 < 612' "$out/stdout" | wc -l) == 103 ]] ||
    fail "lankor-locate gave no 103 points on a tall photo"
fi
exit $status
