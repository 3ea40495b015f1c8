#!/usr/bin/env bash
# End-to-end: fire and a weapon change pressed while the game is paused do nothing when it goes on
# (they used to act at once: ammunition 99 to 98 and a laser sound); the replay the game saved
# shows every tick's weapon and ammunition.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/pause_presses
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e pause_presses: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
[ -f "$data/VXDATA.GWP" ] || e2e_skip pause_presses "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
replays=$XDG_STATE_HOME/vexmire/replays

e2e_start_x
e2e_start_program "$build/vexmire" "$out/run" --window
e2e_click_start
# The robot's first two seconds are the blinking start, when the controls are not read; the game's
# ticks follow the clock, so three seconds are past them however busy the machine is.
sleep 3

bright() { import -window "$view" png:- 2>/dev/null | convert png:- -colorspace Gray -format '%[fx:mean]' info:; }
darker_than() { awk -v p="$(bright)" -v r="$1" 'BEGIN { exit !(p != "" && p < r * 0.8) }'; }
lit=$(bright)
xdotool key p
e2e_wait_for 30 darker_than "$lit" || fail "P did not pause the game"
e2e_screenshot "$out/paused.png"
xdotool key ctrl shift
xdotool keydown Control sleep 0.2 keyup Control
xdotool key p
moved() { e2e_screenshot "$out/resumed.png"; ! compare -metric AE "$out/paused.png" "$out/resumed.png" null: 2>/dev/null; }
e2e_wait_for 30 moved || fail "the second P did not resume the game"
sleep 1   # ticks run after the resume, where the presses used to act
xdotool key Escape
e2e_wait_gone "VX Game Window" 60 || fail "Escape did not end the game"
has_replay() { ls "$replays"/*.vxr >/dev/null 2>&1; }
e2e_wait_for 60 has_replay || fail "the game saved no replay"
replay=$(ls "$replays"/*.vxr | head -1)
"$build/vxplay" --data "$data" --replay "$replay" --verify --trace "$out/trace.jsonl" --every 1 \
    2>"$out/vxplay.txt" || fail "vxplay refused the replay: $(cat "$out/vxplay.txt")"
sed -n 's/.*"weapon":\([0-9]*\),"ammo":\[\([-0-9,]*\)\].*/\1 \2/p' "$out/trace.jsonl" | sort -u >"$out/states.txt"
[ -s "$out/states.txt" ] || fail "the replay holds no ticks"
[ "$(cat "$out/states.txt")" = "0 99,50,20" ] ||
    fail "the presses made while paused acted: weapon and ammunition went through $(tr '\n' ';' <"$out/states.txt")"
kill -TERM $game
e2e_wait_exit $game 60 || { kill -9 $game; fail "the program did not end on SIGTERM"; }
echo "e2e pause_presses: fire and a weapon change pressed while paused did nothing after it ($(wc -l <"$out/trace.jsonl") ticks: weapon 0, ammunition 99,50,20 throughout)"
