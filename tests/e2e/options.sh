#!/usr/bin/env bash
# End-to-end, keyboard only, on a 640 x 480 screen: Options from the launcher opens its screen inside
# the screen, every page shown; fire bound to Space there (the spare control that had it asked
# about) is the file's one changed pair of lines, and a volume moved there is found in the file; a
# game started then fires with Space, as its saved replay shows; the mouse chooses a page and sets
# a bar.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/options
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e options: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
[ -f "$data/VXDATA.GWP" ] || fail "$data/VXDATA.GWP does not exist: build the data set first"
cp "$data/VXDATA.GWP" "$out/run/"
ini=$XDG_CONFIG_HOME/vexmire/vexmire.ini
replays=$XDG_STATE_HOME/vexmire/replays
# The first start writes the file; it is kept to compare against.
DISPLAY= "$build/vexmire" >/dev/null 2>&1
[ -f "$ini" ] || fail "the first start wrote no $ini"
cp "$ini" "$out/first.ini"

E2E_SCREEN=${E2E_SCREEN:-640x480} E2E_WM=openbox e2e_start_x
(cd "$out/run" && exec "$build/vexmire" --window) >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
alive() { kill -0 $game 2>/dev/null || fail "the program ended unexpectedly during: $1"; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }
focused() { e2e_wait_for 60 has_focus "$1"; }
# The picture of window $1 differs from the PNG $2.
differs() { import -window "$1" "$out/now.png" 2>/dev/null && ! compare -metric AE "$out/now.png" "$2" null: 2>/dev/null; }
# Presses key $1 in the options window and waits until its picture changes; keeps it as $2.png.
press_and_shoot() {
    import -window "$box" "$out/before.png" 2>/dev/null
    xdotool key "$1"
    e2e_wait_for 30 differs "$box" "$out/before.png" || fail "$1 changed nothing on the options screen"
    import -window "$box" "$out/$2.png" 2>/dev/null
}
open_options() {
    box=$(e2e_wait_window "Vexmire Options" 60) || fail "Options opened no screen ($1)"
    e2e_wait_drawn "$box" || fail "the options screen showed nothing ($1)"
    focused "$box" || fail "the options screen did not get the keyboard ($1)"
}
close_options() {
    xdotool key Escape
    e2e_wait_gone "Vexmire Options" 60 || fail "Escape did not close the options screen ($1)"
    focused "$launcher" || fail "the launcher did not get the keyboard back ($1)"
}

launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
e2e_wait_drawn "$launcher" || fail "the launcher showed nothing"
focused "$launcher" || fail "the launcher never had the keyboard"
e2e_screenshot "$out/launcher.png"
# Up from Start-o-matic goes round to Options, the last button.
xdotool key Up Return
open_options "the first time"
e2e_geometry "$box"
read -r sw sh < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
[ "$WX" -ge 0 ] && [ "$WY" -ge 0 ] && [ $((WX + WW)) -le "$sw" ] && [ $((WY + WH)) -le "$sh" ] ||
    fail "the options screen ($WW x $WH at $WX, $WY) does not fit the $sw x $sh screen"
import -window "$box" "$out/page-video.png" 2>/dev/null
for page in sound keys gamepad game; do press_and_shoot Right "page-$page"; done
e2e_screenshot "$out/screen-game.png"
echo "e2e options: Options opened its screen ($WW x $WH) inside the $sw x $sh screen; every page shown"

# Keys: Fire is the fifth control; Space is the second spare control's, which is asked about.
xdotool key Left Left
press_and_shoot Down keys-up
xdotool key Down Down Down
press_and_shoot Down keys-fire
press_and_shoot Return keys-waiting
press_and_shoot space keys-clash
press_and_shoot Return keys-bound
close_options "after binding fire"
grep -q '^fire = Space$' "$ini" || fail "the file holds no 'fire = Space' line: $(grep '^fire' "$ini")"
changed=$(diff "$out/first.ini" "$ini" | grep '^>' | sort | tr '\n' '|')
[ "$changed" = "> extra2 = none|> fire = Space|" ] ||
    fail "binding fire to Space changed other lines of the file than fire and extra2: $changed"
echo "e2e options: fire bound to Space; the file's other lines are as they were (extra2 gave Space up)"

# Sound: the master volume, the first row, one step down.
xdotool key Return
open_options "the second time"
press_and_shoot Right sound
press_and_shoot Down sound-volume
press_and_shoot Left sound-volume-down
close_options "after the volume"
grep -q '^volume = 95$' "$ini" || fail "the volume moved on the screen is not in the file: $(grep '^volume' "$ini")"
echo "e2e options: the master volume moved on the screen is in the file (volume = 95)"

# The mouse: a click on the Sound page's name, then on the middle of the master volume's bar.
# (The screen is 560 x 410: five page names across its top, the bar from 280 to 420 on the first row.)
xdotool key Return
open_options "the third time"
click_and_shoot() {
    import -window "$box" "$out/before.png" 2>/dev/null
    xdotool mousemove --window "$box" "$1" "$2" sleep 0.2 click 1
    e2e_wait_for 30 differs "$box" "$out/before.png" || fail "a click at $1, $2 changed nothing ($3)"
    import -window "$box" "$out/$3.png" 2>/dev/null
}
click_and_shoot 170 14 click-sound
click_and_shoot 350 42 click-bar
close_options "after the clicks"
grep -q '^volume = 50$' "$ini" || fail "a click in the middle of the volume's bar did not set 50: $(grep '^volume =' "$ini")"
echo "e2e options: a click chose the Sound page and another set the volume from its bar (volume = 50)"

# A game: Space fires, read from the replay it saves.
xdotool key Down Return
window=$(e2e_wait_window "VX Game Window" 60) || fail "Start-o-matic did not start a game"
e2e_wait_drawn "$window" || fail "the game window showed no game"
focused "$window" || fail "the game window never had the keyboard"
xdotool key shift   # the second weapon: its ammunition does not grow back
xdotool keydown space sleep 0.3 keyup space
xdotool key Escape
e2e_wait_gone "VX Game Window" 60 || fail "Escape did not close the game window"
e2e_wait_for 60 eval 'ls "$replays"/*.vxr >/dev/null 2>&1' || fail "the game saved no replay"
replay=$(ls -t "$replays"/*.vxr | head -1)
"$build/vxplay" --data "$data" --replay "$replay" --verify --trace "$out/game.jsonl" --every 1 \
    2>"$out/vxplay.txt" || fail "vxplay refused the replay: $(cat "$out/vxplay.txt")"
shots=$(sed -n 's/.*"ammo":\[\([-0-9,]*\)\].*/\1/p' "$out/game.jsonl" |
        awk -F, 'NR > 1 { for (i = 1; i <= 3; ++i) if ($i < last[i]) { n++; break } }
                 { for (i = 1; i <= 3; ++i) last[i] = $i } END { print n + 0 }')
[ "$shots" -ge 1 ] || fail "Space bound to fire on the screen did not fire (no shot in the replay)"
echo "e2e options: the game fired with Space ($shots shots in its replay)"
alive "the game"

focused "$launcher" || fail "the launcher did not get the keyboard back after the game"
xdotool key Escape
e2e_wait_exit $game || { kill $game; fail "Escape in the launcher did not end the program"; }
wait $game
code=$?
[ $code -eq 0 ] || fail "exit code $code"
grep -q "warning" "$out/stderr.txt" && fail "warnings: $(grep warning "$out/stderr.txt")"
echo "e2e options: ok"
