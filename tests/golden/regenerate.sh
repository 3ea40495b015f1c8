#!/usr/bin/env bash
# Rewrites the golden traces from the current game and data set. Run only on purpose, and say why in
# the commit: usage tests/golden/regenerate.sh [BUILD_DIR] (default build/debug). The kept replays of
# real play (*.vxr) are recorded anew by record-replays.sh beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/debug}
for args in "$here"/*.args; do
  name=$(basename "$args" .args)
  input=()
  [ -f "$here/$name.input" ] && input=(--input "$here/$name.input")
  # shellcheck disable=SC2046
  "$build/vxplay" --data "$build/../data" $(cat "$args") "${input[@]}" --trace "$here/$name.jsonl"
  echo "golden: $name ($(wc -l < "$here/$name.jsonl") lines)"
done
