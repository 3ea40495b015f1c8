#!/usr/bin/env bash
# End-to-end: Alt+Tab from a paused game under openbox brings the launcher forward, which used to
# keep the keyboard while ignoring every key until the next Alt+Tab; it hands the keyboard back to
# the game, where Escape ends the game and the launcher is back for Return to start the next.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/alt_tab
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e alt_tab: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
[ -f "$data/VXDATA.GWP" ] || e2e_skip alt_tab "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"

E2E_WM=openbox e2e_start_x
e2e_start_program "$build/vexmire" "$out/run"
e2e_click_start
active_is() { [ "$(printf '0x%08x' "$(xdotool getactivewindow 2>/dev/null || echo 0)")" = "$(printf '0x%08x' "$1")" ]; }
e2e_wait_for 30 active_is "$view" || fail "the game window never had the keyboard"

bright() { import -window "$view" png:- 2>/dev/null | convert png:- -colorspace Gray -format '%[fx:mean]' info:; }
darker_than() { awk -v p="$(bright)" -v r="$1" 'BEGIN { exit !(p != "" && p < r * 0.8) }'; }
lit=$(bright)
xdotool key p
e2e_wait_for 30 darker_than "$lit" || fail "P did not pause the game"
# openbox's Alt+Tab goes to the window that had the keyboard before: the launcher.
xdotool key alt+Tab
e2e_wait_for 30 active_is "$view" || fail "after Alt+Tab the keyboard stayed with $(xdotool getactivewindow), not the game ($view)"
xdotool key Escape
e2e_wait_gone "VX Game Window" 60 || fail "Escape after Alt+Tab did not end the game"
e2e_wait_for 30 active_is "$launcher" || fail "the launcher did not get the keyboard after the game"
xdotool key Return
e2e_wait_window "VX Game Window" 60 >/dev/null || fail "Return on the launcher after the game started nothing"
kill -TERM $game
e2e_wait_exit $game 60 || { kill -9 $game; fail "the program did not end on SIGTERM"; }
echo "e2e alt_tab: Alt+Tab from the paused game gave the keyboard back to it; Escape ended it and Return started the next"
