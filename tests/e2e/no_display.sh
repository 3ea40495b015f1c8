#!/usr/bin/env bash
# End-to-end: with a video driver that has no screen (SDL's dummy or offscreen, asked for or fallen
# back to), the program says there is no display and ends with exit code 2 instead of waiting for
# ever behind a launcher nobody can see.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/no_display
rm -rf "$out" && mkdir -p "$out/run"
fail() { echo "e2e no_display: FAIL: $*"; sed 's/^/  stderr: /' "$out"/*.txt 2>/dev/null; exit 1; }
if [ -f "$data/VXDATA.GWP" ]; then cp "$data/VXDATA.GWP" "$out/run/"; else e2e_write_warp_fixture "$out/run"; fi

for driver in dummy offscreen; do
    (cd "$out/run" && SDL_VIDEODRIVER=$driver exec "$build/vexmire") >"$out/$driver-stdout.txt" 2>"$out/$driver-stderr.txt" &
    game=$!
    if ! e2e_wait_exit $game 60; then kill $game; wait $game 2>/dev/null; fail "still running after 60 s with SDL_VIDEODRIVER=$driver"; fi
    wait $game
    code=$?
    [ $code -eq 2 ] || fail "exit code $code with SDL_VIDEODRIVER=$driver (2 expected)"
    grep -q "no display to show windows on" "$out/$driver-stderr.txt" || fail "no message about the display with $driver"
    echo "e2e no_display: $driver ok (exit code 2: $(head -1 "$out/$driver-stderr.txt"))"
done
