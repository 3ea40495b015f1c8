#!/usr/bin/env bash
# Rewrites the golden traces from the current game and data set. Run only on purpose, and say why in
# the commit: usage tests/golden/regenerate.sh [BUILD_DIR] (default the build of the Makefile's
# preset, which make unit tests), on that build's own data set. The kept replays of real play
# (*.vxr) are recorded anew by record-replays.sh beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
preset=$(sed -n 's/^PRESET *?= *\([A-Za-z0-9_-]*\).*/\1/p' "$here/../../Makefile")
build=${1:-$here/../../build/${preset:-release}}
[ -f "$build/data-set/VXDATA.GWP" ] || { echo "golden: no data set in $build/data-set: build it first" >&2; exit 1; }
for args in "$here"/*.args; do
  name=$(basename "$args" .args)
  input=()
  [ -f "$here/$name.input" ] && input=(--input "$here/$name.input")
  # shellcheck disable=SC2046
  "$build/vxplay" --data "$build/data-set" $(cat "$args") "${input[@]}" --trace "$here/$name.jsonl"
  echo "golden: $name ($(wc -l < "$here/$name.jsonl") lines)"
done
