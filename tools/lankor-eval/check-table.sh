#!/usr/bin/env bash
# check-table.sh LANKOR_EVAL
# The table's tallies from rows files: faces whose own head is turned count again among the real
# turned faces of their kind, either way and from the threshold on; turned copies never do; rows
# written before the nose's place was kept still read, as faces not turned; the located eye centres
# are averaged over the rows that carry them.
set -uo pipefail
eval=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# set, source, NME, then 6 groups, 5 key errors, 5 found flags, fell back, ms, the nose aside.
row() { printf '%s\t%s\t%s 0.08 0.06 0.03 0.04 0.05 0.05 0.03 0.03 0.04 0.05 0.05 1 1 1 1 1 0 11.5%s\n' "$@"; }
{
  row photos dlib 0.040 " 0.02"     # frontal
  row photos dlib 0.060 " 0.10"     # turned just enough
  row photos opencv 0.080 " -0.25"  # turned the other way
  row photos opencv 0.050 " 0.099"  # just short of it
  row "turned 25" dlib 0.110 " 0"   # a turned copy
  row video video-cap 0.030 " -0.12"
  row video video-cap 0.050 " 0.05"
} > "$dir/new.tsv"
row photos clm 0.070 "" > "$dir/old.tsv"  # no nose column
"$eval" table "$dir/new.tsv" "$dir/old.tsv" > "$dir/table.txt" || fail "table refused the rows"
nme() { grep -A1 "^$1:" "$dir/table.txt" | sed -n 's/.*NME of 103 points //p'; }
faces() { sed -n "s/^$1: \([0-9]*\) faces$/\1/p" "$dir/table.txt"; }
# set, faces, NME
while read -r set count value; do
  set=${set//_/ }
  [[ $(faces "$set") == "$count" ]] || fail "$set: $(faces "$set") faces, not $count"
  [[ $(nme "$set") == "$value" ]] || fail "$set: NME $(nme "$set"), not $value"
done <<'CASES'
photos 5 0.0600
real_turned_photos 2 0.0700
real_turned_video 1 0.0300
video 2 0.0400
turned 1 0.1100
CASES
# The located eye centres are averaged over the rows that carry them (nose aside, wall time, eye
# centres after the processor time); older rows count everywhere else.
grep -q 'iris centre' "$dir/table.txt" && fail "an eye-centre figure from rows without one"
{
  row photos clm 0.050 " 0 12.0 0.02"
  row photos clm 0.070 " 0 12.0 0.04"
  row photos clm 0.060 ""
} > "$dir/eyes.tsv"
"$eval" table "$dir/eyes.tsv" > "$dir/eyes.txt" || fail "table refused rows with eye centres"
grep -A2 '^photos: 3 faces' "$dir/eyes.txt" | grep -q 'iris centre 0.0300;' ||
  fail "eye centres: $(grep -A2 '^photos:' "$dir/eyes.txt")"
printf 'photos\tdlib\t0.05 oops\n' > "$dir/bad.tsv"
"$eval" table "$dir/bad.tsv" > /dev/null 2>&1 && fail "a bad row was read"
[[ $status == 0 ]] && echo "ok"
exit $status
