#!/usr/bin/env bash
# End-to-end, on a 640 x 480 screen: the launcher opens centred with the focus drawn on
# Start-o-matic; Tab and the arrow keys move it through Information and Options, Return and Space press it; the Information box fits
# the screen and closes with Escape, Return or Space; Escape in the launcher ends the program with 0.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/launcher_keys
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e launcher_keys: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
if [ -f "$data/VXDATA.GWP" ]; then cp "$data/VXDATA.GWP" "$out/run/"; else e2e_write_warp_fixture "$out/run"; fi

E2E_SCREEN=640x480 E2E_WM=openbox e2e_start_x
(cd "$out/run" && exec "$build/vexmire" --window) >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
alive() { kill -0 $game 2>/dev/null || fail "the program ended unexpectedly during: $1"; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }
# Waits (up to 60 s) until window $1 has the keyboard.
focused() { e2e_wait_for 60 has_focus "$1"; }
# The colour at (x, y) of the launcher's picture, as RRGGBB.
launcher_pixel() {
    e2e_launcher_layout "$launcher"
    e2e_screenshot "$out/screen.png"
    convert "$out/screen.png" -format "%[hex:p{$((LX + $1 * LS)),$((LY + $2 * LS))}]" info: | cut -c1-6
}
# Waits (up to 60 s) until the focus ring is on Start-o-matic ($1 = start), Information ($1 = info)
# or Options ($1 = options): the ring lies just inside each button's outline, in the middle of its top edge.
ring_at() {
    local start info options
    start=$(launcher_pixel 166 141)
    info=$(launcher_pixel 166 171)
    options=$(launcher_pixel 166 201)
    case $1 in
    start) [ "$start" = FFC94A ] && [ "$info" != FFC94A ] && [ "$options" != FFC94A ] ;;
    info) [ "$info" = FFC94A ] && [ "$start" != FFC94A ] && [ "$options" != FFC94A ] ;;
    options) [ "$options" = FFC94A ] && [ "$start" != FFC94A ] && [ "$info" != FFC94A ] ;;
    esac
}
ring_on() { e2e_wait_for 60 ring_at "$1"; }
# The Information box opens, lies inside the screen, and key $1 closes it.
box_closes_with() {
    local box
    box=$(e2e_wait_window "Vexmire Preview" 60) || fail "no Information box opened"
    e2e_wait_drawn "$box" || fail "the Information box showed nothing"
    e2e_geometry "$box"
    [ "$WX" -ge 0 ] && [ "$WY" -ge 0 ] && [ $((WX + WW)) -le 640 ] && [ $((WY + WH)) -le 480 ] ||
        fail "the Information box ($WW x $WH at $WX, $WY) does not fit a 640 x 480 screen"
    # A dialog of the launcher: window managers keep it at its size, over the launcher.
    [ "$(($(xprop -id "$box" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*# //p')))" = "$((launcher))" ] ||
        fail "the Information box is not a dialog of the launcher ($(xprop -id "$box" WM_TRANSIENT_FOR 2>&1))"
    focused "$box" || fail "the Information box did not get the keyboard"
    e2e_screenshot "$out/information.png"
    xdotool key "$1"
    e2e_wait_gone "Vexmire Preview" 60 || fail "$1 did not close the Information box"
    focused "$launcher" || fail "the launcher did not get the keyboard back after the box"
}

launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
e2e_wait_drawn "$launcher" || fail "the launcher showed nothing"
focused "$launcher" || fail "the launcher never had the keyboard"
e2e_geometry "$launcher"
cx=$((WX + WW / 2)); cy=$((WY + WH / 2))
[ $((cx - 320)) -le 8 ] && [ $((320 - cx)) -le 8 ] && [ $((cy - 240)) -le 30 ] && [ $((240 - cy)) -le 30 ] ||
    fail "the launcher is not centred on the screen: its middle is at $cx, $cy"
ring_on start || fail "Start-o-matic does not show the focus when the launcher opens"
echo "e2e launcher_keys: the launcher opens centred ($cx, $cy) with the focus on Start-o-matic"

xdotool key Tab
ring_on info || fail "Tab did not move the focus to Information"
xdotool key Return
box_closes_with Escape
xdotool key space
box_closes_with Return
ring_on info || fail "the focus left Information while its box was open"
xdotool key Return
box_closes_with space
alive "the Information box"
echo "e2e launcher_keys: Tab, then Return and Space opened the Information box, inside the screen; Escape, Return and Space closed it"

xdotool key Down
ring_on options || fail "Down did not move the focus on to Options"
xdotool key Down
ring_on start || fail "Down did not move the focus round to Start-o-matic"
xdotool key Right
ring_on info || fail "Right did not move the focus"
xdotool key Up
ring_on start || fail "Up did not move the focus"
if [ -f "$data/VXDATA.GWP" ]; then
    xdotool key Return
    window=$(e2e_wait_window "VX Game Window" 60) || fail "Return on Start-o-matic did not start a game"
    focused "$window" || fail "the game window never had the keyboard"
    xdotool key Escape
    e2e_wait_gone "VX Game Window" 60 || fail "Escape did not end the game"
    focused "$launcher" || fail "the launcher did not get the keyboard back after the game"
    echo "e2e launcher_keys: the arrows moved the focus and Return started a game"
fi

xdotool key Escape
e2e_wait_exit $game || { kill $game; fail "Escape in the launcher did not end the program"; }
wait $game
code=$?
[ $code -eq 0 ] || fail "exit code $code after Escape in the launcher"
echo "e2e launcher_keys: ok (Escape closed the launcher, exit code 0)"
