#!/usr/bin/env bash
# End-to-end: the real game under Xvfb and matchbox, driven by xdotool: the launcher with its logo,
# Start, arrow keys, Escape back to the launcher, Start again, the Information box, and closing the
# launcher with exit code 0. The game part needs the default data set (VXDATA.GWP).
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/launcher
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e launcher: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }

have_data=0
if [ -f "$data/VXDATA.GWP" ]; then
    cp "$data/VXDATA.GWP" "$out/run/"   # only the pack, as a player's copy has
    have_data=1
else
    e2e_write_warp_fixture "$out/run"     # enough for the launcher
fi

e2e_start_x
(cd "$out/run" && exec "$build/vexmire") >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
alive() { kill -0 $game 2>/dev/null || fail "the program ended unexpectedly during: $1"; }

launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
e2e_wait_drawn "$launcher" || fail "the launcher showed no picture"
e2e_screenshot "$out/launcher.png"
# The logo's upper part (above the buttons), scaled back to its own size, must match the embedded one.
e2e_launcher_layout "$launcher"
convert "$out/launcher.png" -crop $((320 * LS))x$((130 * LS))+$LX+$LY +repage -sample '320x130!' "$out/logo_seen.png"
convert "$build/resources/VXLOGO.bmp" -crop 320x130+0+0 +repage "$out/logo_expected.png"
rmse=$(compare -metric RMSE "$out/logo_seen.png" "$out/logo_expected.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.05) }' || fail "the launcher does not show the logo (RMSE $rmse)"
echo "e2e launcher: logo on screen (RMSE $rmse against VXLOGO)"
# The client area is the logo's 320 x 240 (scaled): its right column and bottom row show the logo,
# not the grey class brush of a client area larger than the logo.
for edge in "1x$((240 * LS))+$((LX + 320 * LS - 1))+$LY" "$((320 * LS))x1+$LX+$((LY + 240 * LS - 1))"; do
    grey=$(convert "$out/launcher.png" -crop "$edge" +repage -fill black +opaque '#808080' -fill white -opaque '#808080' \
           -format '%[fx:mean]' info:)
    awk -v g="$grey" 'BEGIN { exit !(g < 0.2) }' || fail "a grey band along the launcher's edge $edge ($grey grey)"
done
echo "e2e launcher: client area ${WW}x${WH}, picture 320x240 at scale $LS, no grey bands"

# Whether the screen shows a drawn game picture: the 640 x 480 view in the middle of the screen,
# many colours, not black (saved as view$1-$2.png); sets colours and mean.
view_drawn() {
    e2e_screenshot "$out/game$1-$2.png"
    convert "$out/game$1-$2.png" -crop 640x480+192+144 +repage "$out/view$1-$2.png"
    colours=$(convert "$out/view$1-$2.png" -format %k info:)
    mean=$(convert "$out/view$1-$2.png" -colorspace Gray -format '%[fx:mean]' info:)
    [ "$colours" -ge 16 ] && awk -v m="$mean" 'BEGIN { exit !(m > 0.03) }'
}

# Whether the window manager has window $1 (a wmctrl id) in front.
active_is() {
    local active
    active=$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *\(0x[0-9a-f]*\).*/\1/p')
    [ -n "$active" ] && [ $((active)) -eq $(($1)) ]
}

start_and_play() {
    local round=$1
    e2e_click_launcher "$launcher" 166 155
    local view
    view=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window (round $round)"
    e2e_wait_for 60 view_drawn "$round" a || fail "the game view has $colours colours, mean $mean (round $round, a)"
    alive "game round $round"
    for key in Right Down Left Up; do
        xdotool keydown $key sleep 0.6 keyup $key
    done
    xdotool keydown Control sleep 0.3 keyup Control
    alive "arrow keys, round $round"
    # The picture moves on: the view of a later frame differs.
    e2e_wait_for 60 eval 'view_drawn "$round" b && ! cmp -s "$out/view$round-a.png" "$out/view$round-b.png"' ||
        fail "the game picture did not change, or shows $colours colours, mean $mean (round $round)"
    if [ "$round" = 1 ]; then
        # Switching to another program's window and back: the game pauses, loses its surfaces and
        # repairs them. (The launcher itself, brought over a running game, hands the keyboard back
        # to the game: alt_tab.sh.)
        xmessage -name other -title "Another program" "another program" &
        other_pid=$!
        other=$(e2e_wait_window "Another program" 60) || fail "the other program's window did not appear"
        wmctrl -a "Another program"
        e2e_wait_for 60 active_is "$other" || fail "the other program's window did not come to the front"
        alive "switching away"
        e2e_screenshot "$out/switched-away.png"
        wmctrl -a "VX Game Window"
        e2e_wait_for 60 active_is "$view" || fail "the game window did not come back to the front"
        e2e_wait_for 60 view_drawn "$round" back || fail "after switching back the game view has only $colours colours"
        alive "switching back"
        kill "$other_pid" 2>/dev/null
        wait "$other_pid" 2>/dev/null
        echo "e2e launcher: switched away and back, view repaired ($colours colours)"
    fi
    xdotool key Escape
    e2e_wait_gone "VX Game Window" 60 || fail "Escape did not close the game window (round $round)"
    alive "Escape, round $round"
    e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back after Escape"
    e2e_wait_drawn "$launcher" || fail "the launcher back after Escape showed no picture"
    echo "e2e launcher: game round $round ok (view colours: $(convert "$out/view$round-a.png" -format %k info:))"
}

if [ $have_data -eq 1 ]; then
    start_and_play 1
    start_and_play 2
else
    e2e_skip launcher "the game part (Start, arrow keys, Escape, Start again, game picture): $data/VXDATA.GWP does not exist yet" --go-on
fi

e2e_click_launcher "$launcher" 166 185
box=$(e2e_wait_window "Vexmire Preview" 60) || fail "the Information box did not appear"
e2e_wait_for 60 e2e_window_drawn "$box" 2 || fail "the Information box showed nothing"
e2e_screenshot "$out/information.png"
# The box is modal: a click on Start behind it (the button shows below the box) starts nothing,
# neither now nor once the box is closed.
e2e_click_launcher "$launcher" 166 155
# Its OK button, 25 pixels above the bottom of its 552 x 366 picture (scaled by a whole number and
# centred when the window manager makes the window bigger).
e2e_geometry "$box"
sx=$((WW / 552)); sy=$((WH / 366)); bs=$((sx < sy ? sx : sy)); [ "$bs" -lt 1 ] && bs=1
xdotool mousemove $((WX + WW / 2)) $((WY + (WH - 366 * bs) / 2 + (366 - 25) * bs)) sleep 0.2 click 1
e2e_wait_gone "Vexmire Preview" 60 || fail "the Information box did not close"
alive "the Information box"
e2e_wait_window "VX Game Window" 2 >/dev/null && fail "a click behind the Information box started a game"
echo "e2e launcher: a click on Start behind the Information box started nothing"

wmctrl -c "Vexmire - Early Preview" || fail "wmctrl could not ask the launcher to close"
e2e_wait_exit $game 60
kill -0 $game 2>/dev/null && { kill $game; fail "closing the launcher did not end the program"; }
wait $game
code=$?
[ $code -eq 0 ] || fail "exit code $code after closing the launcher"
echo "e2e launcher: ok (closing the launcher ended the program with exit code 0)"
