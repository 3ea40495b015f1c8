#!/usr/bin/env bash
# PNG previews of the default data set: every sheet, the font and HUD, the remap swatch, the level, the logo.
# Usage: scripts/preview.sh BUILD_DIR DATA_DIR PREVIEW_DIR
set -euo pipefail
build=${1:-build/release}
data=${2:-build/data}
out=${3:-build/preview}
mkdir -p "$out"
"$build/vxdata" --out "$data" --preview "$out" >/dev/null
# The sheets once more through the modders' converter, as they come out of the files.
if [ -x "$build/vxgfx" ]; then
  mkdir -p "$out/sheets"
  for f in "$data"/*.GFX; do
    name=$(basename "$f" .GFX)
    "$build/vxgfx" topng "$f" --palette "$data/LEVEL01.FMP" "$out/sheets/$name.png"
  done
fi
# The whole level drawn by the game's own map code, once that tool exists.
if [ -x "$build/vxmap" ]; then
  "$build/vxmap" render "$data/LEVEL01.FMP" "$out/level-vxmap.png" --whole >/dev/null ||
    echo "preview: vxmap render failed; level.png is the generator's own rendering" >&2
fi
# The robot in play, where walls and door lintels are drawn in front of it: in door 0's doorway and
# standing against the reactor room's south wall; and fire blobs thrown from a red blob it shot.
if [ -x "$build/vxplay" ]; then
  frames=$(dirname "$0")/frames
  "$build/vxplay" --data "$data" --seed 1 --ticks 615 --input "$frames/door.input" --frame "$out/frame-door.png" --trace /dev/null
  "$build/vxplay" --data "$data" --seed 1 --ticks 1500 --input "$frames/wall.input" --frame "$out/frame-wall.png" --trace /dev/null
  "$build/vxplay" --data "$data" --seed 1 --ticks 245 --input "$frames/spray.input" --frame "$out/frame-fireblobs.png" --trace /dev/null
fi
echo "preview: pictures in $out"
