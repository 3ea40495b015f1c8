#!/usr/bin/env bash
# End-to-end: without data the program says what is missing and ends with a non-zero exit code:
# in an empty folder before any window, and with only the warp source when Start is pressed.
set -u
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/no_data
rm -rf "$out" && mkdir -p "$out/empty" "$out/warp_only"
trap e2e_cleanup EXIT
fail() { echo "e2e no_data: FAIL: $*"; sed 's/^/  stderr: /' "$out"/*.txt 2>/dev/null; exit 1; }

e2e_start_x

# An empty working directory: the warp texture cannot be made, so no window ever opens.
(cd "$out/empty" && exec "$build/vexmire") >"$out/empty-stdout.txt" 2>"$out/empty-stderr.txt" &
game=$!
for i in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill -0 $game 2>/dev/null && { kill $game; fail "the program kept running in an empty folder"; }
wait $game
code=$?
[ $code -ne 0 ] || fail "exit code 0 in an empty folder"
grep -q "PARALAYR.GFX" "$out/empty-stderr.txt" || fail "stderr does not say what is missing"
[ "$(grep -c "could not be prepared" "$out/empty-stderr.txt")" -eq 1 ] || fail "expected one line on stderr"
[ -z "$(wmctrl -l 2>/dev/null | grep Vexmire)" ] || fail "a window opened in an empty folder"
echo "e2e no_data: empty folder ok (exit code $code: $(cat "$out/empty-stderr.txt"))"

# Only the warp source: the launcher opens, and Start fails on the missing level with a message box.
e2e_write_warp_fixture "$out/warp_only"
(cd "$out/warp_only" && exec "$build/vexmire") >"$out/start-stdout.txt" 2>"$out/start-stderr.txt" &
game=$!
launcher=$(e2e_wait_window "Vexmire - Early Preview" 15) || fail "the launcher did not appear"
sleep 0.5
e2e_click_launcher "$launcher" 166 155
box=$(e2e_wait_window "Vexmire" 10) || fail "no message box after Start"
sleep 0.5
e2e_screenshot "$out/message.png"
grep -q "the game could not be started: LEVEL01.FMP" "$out/start-stderr.txt" || fail "stderr does not name LEVEL01.FMP"
[ "$(grep -c "could not be started" "$out/start-stderr.txt")" -eq 1 ] || fail "expected one line on stderr"
kill -0 $game 2>/dev/null || fail "the program ended before the box was closed"
e2e_geometry "$box"
xdotool mousemove $((WX + WW / 2)) $((WY + WH - 24)) sleep 0.2 click 1
for i in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill -0 $game 2>/dev/null && { kill $game; fail "the program did not end after the box"; }
wait $game
code=$?
[ $code -ne 0 ] || fail "exit code 0 after a failed Start"
echo "e2e no_data: failed Start ok (exit code $code: $(grep "could not be started" "$out/start-stderr.txt"))"
