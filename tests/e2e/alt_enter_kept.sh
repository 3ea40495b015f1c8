#!/usr/bin/env bash
# End-to-end: Alt+Enter's choice is kept. On a 1920 x 1080 screen under openbox, a game that starts
# full screen goes by Alt+Enter into a window of the scale the screen holds (1280 x 960, not
# 640 x 480), the settings file says so, and the next Start opens that window again; Alt+Enter back
# to full screen is kept too.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/alt_enter_kept
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e alt_enter_kept: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
[ -f "$data/VXDATA.GWP" ] || e2e_skip alt_enter_kept "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
ini=$XDG_CONFIG_HOME/vexmire/vexmire.ini

E2E_WM=openbox E2E_SCREEN=1920x1080 e2e_start_x
e2e_start_program "$build/vexmire" "$out/run"
size_is() { e2e_geometry "$view"; [ "$WW x $WH" = "$1" ]; }
setting_is() { grep -qx "$1" "$ini"; }

e2e_click_start "the first game"
e2e_wait_for 30 e2e_fullscreen_is "$view" yes || fail "the first game did not start full screen"
xdotool key alt+Return
e2e_wait_for 30 e2e_fullscreen_is "$view" no || fail "Alt+Enter did not leave full screen"
e2e_wait_for 30 size_is "1280 x 960" || fail "Alt+Enter gave a window of $WW x $WH, not 1280 x 960"
e2e_wait_for 30 setting_is "fullscreen = off" || fail "the settings file does not keep the window: $(grep -E '^(fullscreen|scale) =' "$ini")"
setting_is "scale = 2" || fail "the settings file does not keep the window's scale: $(grep '^scale =' "$ini")"
echo "e2e alt_enter_kept: Alt+Enter gave a 1280 x 960 window, kept as fullscreen = off, scale = 2"

xdotool key Escape
e2e_wait_gone "VX Game Window" 60 || fail "Escape did not end the first game"
e2e_click_start "the second game"
e2e_wait_for 30 size_is "1280 x 960" || fail "the next Start opened $WW x $WH, not the 1280 x 960 window"
e2e_fullscreen_is "$view" no || fail "the next Start went full screen again"
echo "e2e alt_enter_kept: the next Start opened the 1280 x 960 window again"

xdotool key alt+Return
e2e_wait_for 30 e2e_fullscreen_is "$view" yes || fail "Alt+Enter in the window did not go full screen"
e2e_wait_for 30 setting_is "fullscreen = on" || fail "the settings file does not keep full screen"
kill -TERM $game
e2e_wait_exit $game 60 || { kill -9 $game; fail "the program did not end on SIGTERM"; }
echo "e2e alt_enter_kept: Alt+Enter back to full screen kept as fullscreen = on"
