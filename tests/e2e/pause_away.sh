#!/usr/bin/env bash
# End-to-end: switching from a windowed game to another program's window pauses it; back at the
# game it stays paused (darkened, unchanging) until P resumes it. (The game's own launcher hands the
# keyboard straight back to a running game: switching to it is no way away.)
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/pause_away
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e pause_away: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
[ -f "$data/VXDATA.GWP" ] || e2e_skip pause_away "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
export XDG_PICTURES_DIR=$out/pictures
shots=$XDG_PICTURES_DIR/vexmire

e2e_start_x
(cd "$out/run" && exec "$build/vexmire" --window) >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
alive() { kill -0 $game 2>/dev/null || fail "the program ended unexpectedly during: $1"; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }
# Waits (up to 60 s) until window $1 has the keyboard.
focused() { e2e_wait_for 60 has_focus "$1"; }
# F12 writes the frame on screen; prints the new file once it is there.
count_shots() { ls "$shots" 2>/dev/null | wc -l; }
more_shots() { [ "$(count_shots)" -gt "$1" ]; }
shot() {
    local before
    before=$(count_shots)
    xdotool key F12
    e2e_wait_for 60 more_shots "$before" || fail "F12 wrote no screenshot into $shots"
    ls -t "$shots"/*.png | head -1
}
bright() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }
same() { compare -metric AE "$1" "$2" null: 2>/dev/null; }

launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
e2e_wait_drawn "$launcher" || fail "the launcher showed nothing"
e2e_click_launcher "$launcher" 166 155
window=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window"
focused "$window" || fail "the game window never had the keyboard"
e2e_wait_drawn "$window" || fail "the game window showed nothing"
running=$(shot)
alive "the start of the game"

# Away to another program's window and back: the game waits, darkened, until the player resumes it.
xmessage -title "Another program" "another program" &
E2E_PIDS+=($!)
other=$(e2e_wait_window "Another program" 60) || fail "the other program's window did not appear"
xdotool windowactivate "$other" 2>/dev/null
focused "$other" || fail "the other program did not get the keyboard"
alive "switching away"
xdotool windowactivate "$window" 2>/dev/null
focused "$window" || fail "the game window did not get the keyboard back"
first=$(shot)
awk -v p="$(bright "$first")" -v r="$(bright "$running")" 'BEGIN { exit !(p < r * 0.8) }' ||
    fail "back from the other program the frame is not darkened ($(bright "$first") against $(bright "$running"))"
# Still paused a while later: the same picture, sampled over a second and a half.
for i in 1 2 3; do
    sleep 0.5   # the time the game would run on if it were not paused
    later=$(shot)
    same "$first" "$later" || fail "back from the other program the picture went on moving (it did not stay paused)"
done
echo "e2e pause_away: switching away paused the game and it stayed paused on coming back"

xdotool key p
resumed=""
moved_on() { resumed=$(shot); ! same "$first" "$resumed"; }
e2e_wait_for 60 moved_on || resumed=""
[ -n "$resumed" ] || fail "P did not end the pause that switching away began"
awk -v p="$(bright "$resumed")" -v f="$(bright "$first")" 'BEGIN { exit !(p > f * 1.2) }' ||
    fail "after P the picture is still darkened"
echo "e2e pause_away: P resumed the game"

xdotool key Escape
e2e_wait_gone "VX Game Window" 60 || fail "Escape did not close the game window"
wmctrl -c "Vexmire - Early Preview" || fail "wmctrl could not ask the launcher to close"
e2e_wait_exit $game || { kill $game; fail "closing the launcher did not end the program"; }
wait $game
code=$?
[ $code -eq 0 ] || fail "exit code $code after closing the launcher"
echo "e2e pause_away: ok"
