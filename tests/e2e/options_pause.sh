#!/usr/bin/env bash
# End-to-end, keyboard only, full screen on a 640 x 480 and a 1920 x 1080 screen: the paused game
# names the options key, which opens the options screen over the paused frame (every page shown);
# a scale mode changed there changes the picture at once (on the large screen) and is in the file,
# full screen goes to a window and back at once (on the small one);
# Escape goes back to the pause, and the game goes on.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/options_pause
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e options_pause: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
[ -f "$data/VXDATA.GWP" ] || fail "$data/VXDATA.GWP does not exist: build the data set first"
cp "$data/VXDATA.GWP" "$out/run/"
ini=$XDG_CONFIG_HOME/vexmire/vexmire.ini

# The screen differs from the PNG $1.
differs() { e2e_screenshot "$out/now.png" && ! compare -metric AE "$out/now.png" "$1" null: 2>/dev/null; }
# Presses key $1 and waits until the screen changes; keeps it as $2.png.
press_and_shoot() {
    e2e_screenshot "$out/before.png"
    xdotool key "$1"
    e2e_wait_for 30 differs "$out/before.png" || fail "$1 changed nothing on the screen ($2)"
    e2e_screenshot "$out/$2.png"
}

for screen in 640x480 1920x1080; do
    E2E_SCREEN=$screen e2e_start_x
    (cd "$out/run" && exec "$build/vexmire") >"$out/stdout.txt" 2>"$out/stderr.txt" &
    game=$!
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
    e2e_wait_drawn "$launcher" || fail "the launcher showed nothing"
    e2e_click_launcher "$launcher" 166 155
    window=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window"
    e2e_wait_drawn "$window" || fail "the game window showed no game"
    e2e_wait_for 30 e2e_fullscreen_is "$window" yes || fail "the game is not full screen"
    press_and_shoot p "$screen-paused"
    press_and_shoot Tab "$screen-video"
    for page in sound keys gamepad game; do press_and_shoot Right "$screen-$page"; done
    echo "e2e options_pause: at $screen the options key opened the screen over the pause; every page shown"
    xdotool key Right   # round to Video
    for _ in 1 2 3 4; do xdotool key Down; done
    press_and_shoot Down "$screen-scale-mode"
    before=$(grep '^scale_mode' "$ini")
    if [ "$screen" = 1920x1080 ]; then
        # auto is sharp here (whole multiples would leave over a quarter unused); integer is 2 x.
        press_and_shoot Right "$screen-integer"
        grep -q '^scale_mode = integer$' "$ini" || fail "the scale mode is not in the file: $(grep '^scale_mode' "$ini")"
        echo "e2e options_pause: the scale mode changed on the screen changed the picture ($before -> integer)"
    else
        # Full screen, the first row: a window at once, and full screen again.
        xdotool key Up Up Up Up Right
        e2e_wait_for 30 e2e_fullscreen_is "$window" no || fail "full screen off on the screen left the game full screen"
        grep -q '^fullscreen = off$' "$ini" || fail "full screen off is not in the file"
        xdotool key Right
        e2e_wait_for 30 e2e_fullscreen_is "$window" yes || fail "full screen on did not bring full screen back"
        echo "e2e options_pause: full screen went off and on again from the screen, at once"
    fi
    press_and_shoot Escape "$screen-back-to-pause"
    compare -metric AE "$out/$screen-back-to-pause.png" "$out/$screen-paused.png" null: 2>/dev/null ||
        [ "$screen" = 1920x1080 ] || fail "Escape did not go back to the paused picture"
    kill -0 $game 2>/dev/null || fail "the program ended"
    xdotool key p
    press_and_shoot Escape "$screen-ended"
    e2e_wait_gone "VX Game Window" 60 || fail "Escape did not end the game after the options"
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher is not back"
    xdotool key Escape
    e2e_wait_exit $game || { kill $game; fail "Escape in the launcher did not end the program"; }
    wait $game
    code=$?
    [ $code -eq 0 ] || fail "exit code $code"
    e2e_stop_x
done
grep -q "warning" "$out/stderr.txt" && fail "warnings: $(grep warning "$out/stderr.txt")"
echo "e2e options_pause: ok"
