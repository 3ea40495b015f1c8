#!/usr/bin/env bash
# End-to-end: the window surface and the OpenGL path (Mesa's software GL under Xvfb) show the same
# picture: compared pixel for pixel in the program, and as screenshots of the X server.
set -u
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/same_picture
rm -rf "$out" && mkdir -p "$out"
trap e2e_cleanup EXIT
fail() { echo "e2e same_picture: FAIL: $*"; exit 1; }

# 1024 x 768 shows the frame one to one and sharp-scaled; 1280 x 1024 enlarged twice in both modes.
for screen in 1024x768 1280x1024; do
    E2E_SCREEN=$screen e2e_start_x
    VX_SAME_PICTURE=$out SDL_VIDEODRIVER=x11 "$build/test_sdl" --gtest_filter='SamePicture.*' >"$out/test.txt" 2>&1 ||
        { sed 's/^/  /' "$out/test.txt"; fail "the two paths differ at $screen"; }
    grep -q '\[  SKIPPED \]' "$out/test.txt" && fail "the comparison was skipped"
    [ -f "$out/sdl.png" ] && [ -f "$out/gl.png" ] || fail "no screenshots"
    diff=$(compare -metric AE "$out/sdl.png" "$out/gl.png" null: 2>&1)
    [ "$diff" = "0" ] || fail "the screenshots differ in $diff pixels at $screen"
    e2e_stop_x
    rm -f "$out/sdl.png" "$out/gl.png"
done
echo "e2e same_picture: ok (window surface and GL: same pixels in the program and on the screen)"
