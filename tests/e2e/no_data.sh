#!/usr/bin/env bash
# End-to-end: without data the program says what is missing, where it looked and what to do, and
# ends with a non-zero exit code: in an empty folder before any launcher (exit code 255, the words in a
# box as well), and with only the warp
# source when Start is pressed. A copy of the program without the built pack beside it is run, and
# the built program itself from an empty folder, which finds that pack and opens its launcher,
# from a folder whose pack has a damaged level (the box of the failed Start, read on the screen),
# and from folders whose VXDATA.GWP is a pipe or a folder, which it must refuse.
set -u
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/no_data
rm -rf "$out" && mkdir -p "$out/empty" "$out/warp_only" "$out/bin"
cp "$build/vexmire" "$out/bin/vexmire"   # no VXDATA.GWP beside this copy
trap e2e_cleanup EXIT
fail() { echo "e2e no_data: FAIL: $*"; sed 's/^/  stderr: /' "$out"/*.txt 2>/dev/null; exit 1; }

e2e_start_x

# An empty working directory: the warp texture cannot be made, so no launcher ever opens; the
# message stands in a box too (a desktop start shows no terminal), and closing it ends the program.
(cd "$out/empty" && exec "$out/bin/vexmire") >"$out/empty-stdout.txt" 2>"$out/empty-stderr.txt" &
game=$!
box=$(e2e_wait_window "Vexmire" 60) || { kill $game; fail "no box says what is missing"; }
e2e_wait_for 60 e2e_window_drawn "$box" 3 || fail "the box in an empty folder showed nothing"
e2e_screenshot "$out/empty-box.png"
wmctrl -i -c "$box" || fail "wmctrl could not close the box"
e2e_wait_exit $game 60
kill -0 $game 2>/dev/null && { kill $game; fail "the program kept running in an empty folder"; }
wait $game
code=$?
[ $code -eq 255 ] || fail "exit code $code in an empty folder (255 expected)"
grep -q "PARALAYR.GFX" "$out/empty-stderr.txt" || fail "stderr does not say what is missing"
[ "$(grep -c "could not be prepared" "$out/empty-stderr.txt")" -eq 1 ] || fail "expected one line on stderr"
for place in "the working directory ($out/empty)" "beside the program ($out/bin)" "the installed data folder (" "make run"; do
    grep -qF "$place" "$out/empty-stderr.txt" || fail "the no-data message does not name: $place"
done
[ -z "$(wmctrl -l 2>/dev/null | grep "Vexmire - Early Preview")" ] || fail "a launcher opened in an empty folder"
echo "e2e no_data: empty folder ok (exit code $code: $(cat "$out/empty-stderr.txt"))"

# Only the warp source: the launcher opens, and Start fails on the missing level with a message box.
e2e_write_warp_fixture "$out/warp_only"
(cd "$out/warp_only" && exec "$out/bin/vexmire") >"$out/start-stdout.txt" 2>"$out/start-stderr.txt" &
game=$!
launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
e2e_wait_drawn "$launcher" 60 || fail "the launcher showed no picture"
e2e_click_launcher "$launcher" 166 155
box=$(e2e_wait_window "Vexmire" 60) || fail "no message box after Start"
e2e_wait_for 60 e2e_window_drawn "$box" 2 || fail "the message box showed nothing"
e2e_screenshot "$out/message.png"
grep -q "the game could not be started: LEVEL01.FMP" "$out/start-stderr.txt" || fail "stderr does not name LEVEL01.FMP"
[ "$(grep -c "could not be started" "$out/start-stderr.txt")" -eq 1 ] || fail "expected one line on stderr"
grep -qF "beside the program ($out/bin)" "$out/start-stderr.txt" || fail "the failed Start does not say where the data was looked for"
kill -0 $game 2>/dev/null || fail "the program ended before the box was closed"
e2e_geometry "$box"
xdotool mousemove $((WX + WW / 2)) $((WY + WH - 24)) sleep 0.2 click 1
e2e_wait_exit $game 60
kill -0 $game 2>/dev/null && { kill $game; fail "the program did not end after the box"; }
wait $game
code=$?
[ $code -ne 0 ] || fail "exit code 0 after a failed Start"
echo "e2e no_data: failed Start ok (exit code $code: $(grep "could not be started" "$out/start-stderr.txt"))"

# The built program, started from an empty folder, finds the pack beside it: the launcher opens.
if [ -f "$build/VXDATA.GWP" ]; then
    mkdir -p "$out/anywhere"
    (cd "$out/anywhere" && exec "$build/vexmire") >"$out/anywhere-stdout.txt" 2>"$out/anywhere-stderr.txt" &
    game=$!
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the built program did not open its launcher from an empty folder"
    wmctrl -c "Vexmire - Early Preview"
    e2e_wait_exit $game 60
    kill -0 $game 2>/dev/null && { kill $game; fail "the launcher did not close"; }
    wait $game
    code=$?
    [ $code -eq 0 ] || fail "exit code $code from the built program started in an empty folder"
    echo "e2e no_data: the built program starts from an empty folder (pack beside it, exit code 0)"
else
    fail "no VXDATA.GWP beside the built program in $build"
fi

# A pack whose level is damaged: the launcher opens (the warp source reads), Start fails, and the
# box says what failed, in words the player can read on it; closing it with Return ends the program
# with exit code 1. The box is shown by the thread that owns the launcher, so the launcher cannot
# be waiting on it.
mkdir -p "$out/damaged"
cp "$build/VXDATA.GWP" "$out/damaged/VXDATA.GWP"
level=$("$build/vxpack" list "$out/damaged/VXDATA.GWP" | awk '$1 == "LEVEL01.FMP" { print $2 }')
[ -n "$level" ] || fail "no LEVEL01.FMP in the built pack"
head -c 64 /dev/zero | tr '\0' 'X' | dd of="$out/damaged/VXDATA.GWP" bs=1 seek="$level" conv=notrunc status=none
(cd "$out/damaged" && exec "$out/bin/vexmire") >"$out/damaged-stdout.txt" 2>"$out/damaged-stderr.txt" &
game=$!
launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear with a damaged level"
e2e_wait_drawn "$launcher" 60 || fail "the launcher showed no picture with a damaged level"
e2e_click_launcher "$launcher" 166 155
box=$(e2e_wait_window "Vexmire" 60) || fail "no message box after Start with a damaged level"
e2e_wait_for 60 e2e_window_drawn "$box" 2 || fail "the damaged level's box showed nothing"
grep -q "the game could not be started: LEVEL01.FMP could not be loaded" "$out/damaged-stderr.txt" ||
    fail "stderr does not say that LEVEL01.FMP could not be loaded"
# OCR may misread the digits of LEVEL01.FMP.
seen=
box_says() { seen=$(e2e_window_text "$box" | tr '\n' ' '); grep -q "could not be started" <<<"$seen" && grep -q "FMP could not be loaded" <<<"$seen"; }
e2e_wait_for 60 box_says || fail "the box does not say what failed (read on it: $seen)"
e2e_screenshot "$out/damaged-box.png"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key --window "$box" Return
e2e_wait_exit $game 60
kill -0 $game 2>/dev/null && { kill $game; fail "Return on the damaged level's box did not end the program"; }
wait $game
code=$?
[ $code -eq 1 ] || fail "exit code $code after the damaged level's box (1 expected)"
echo "e2e no_data: a damaged level in the pack: the box says \"$seen\", exit code $code"

# A VXDATA.GWP in the working directory that cannot be read is the data set the player chose: the
# program says what it is (on the terminal and in a box) and ends; it never waits on it nor plays
# the pack beside it instead.
for kind in pipe folder; do
    mkdir -p "$out/$kind"
    if [ $kind = pipe ]; then mkfifo "$out/$kind/VXDATA.GWP"; else mkdir "$out/$kind/VXDATA.GWP"; fi
    (cd "$out/$kind" && exec "$build/vexmire") >"$out/$kind-stdout.txt" 2>"$out/$kind-stderr.txt" &
    game=$!
    # It says so in a box as well (the warp source is in that pack); closing the box ends it.
    box=$(e2e_wait_window "Vexmire" 60) || { kill $game; fail "the program waited on a $kind named VXDATA.GWP (no box)"; }
    wmctrl -i -c "$box"
    e2e_wait_exit $game 60
    kill -0 $game 2>/dev/null && { kill $game; fail "the program waited on a $kind named VXDATA.GWP"; }
    wait $game
    code=$?
    [ $code -ne 0 ] || fail "exit code 0 with a $kind named VXDATA.GWP"
    grep -qF "the pack $out/$kind/VXDATA.GWP is a" "$out/$kind-stderr.txt" || fail "stderr does not say what the $kind pack is"
    [ -z "$(wmctrl -l 2>/dev/null | grep "Vexmire - Early Preview")" ] || fail "a launcher opened with a $kind named VXDATA.GWP"
    echo "e2e no_data: a $kind named VXDATA.GWP ok (exit code $code: $(cat "$out/$kind-stderr.txt"))"
done
