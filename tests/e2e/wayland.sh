#!/usr/bin/env bash
# End-to-end on native Wayland (weston inside Xvfb, no Xwayland, no X display for the game): the
# launcher shows, Start shows the game full screen at the sharp scale (through buffers of our own,
# the picture shown the game's frame pixel for pixel), held keys move the robot,
# Alt+Enter gives a window and full screen again, Escape brings the launcher back, the Information
# box and the options screen show and close; the whole-number scale and the GL path draw too; a failed Start shows its
# message box; a video driver whose windows cannot
# be drawn in ends the program at once with code 2 and a line saying so. Prints what each present
# path costs there. Needs the default data set.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
# shellcheck source=../../scripts/e2e-wayland.sh
source "$root/scripts/e2e-wayland.sh"
out=$build/e2e/wayland
rm -rf "$out" && mkdir -p "$out/run"
trap 'e2e_cleanup; e2e_wl_cleanup' EXIT
fail() { echo "e2e wayland: FAIL: $*"; sed 's/^/  stderr: /' "$out"/stderr-*.txt 2>/dev/null; exit 1; }

[ -f "$data/VXDATA.GWP" ] || e2e_skip wayland "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
replays=$XDG_STATE_HOME/vexmire/replays

E2E_WM=none e2e_start_x
e2e_start_weston
# The pointer is part of weston's pictures: it waits near a corner unless it clicks.
park() { e2e_wl_move_pointer 990 730 || fail "weston did not take the pointer to its corner"; }
park
e2e_wl_screenshot "$out/desktop.png" || fail "weston-screenshooter took no picture"

# Mean brightness (0..1) of a w x h box at (x, y) of picture $1.
brightness() { convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[fx:mean]' info:; }
dark() { awk -v m="$(brightness "$@")" 'BEGIN { exit !(m < 0.02) }'; }
lit() { awk -v m="$(brightness "$@")" 'BEGIN { exit !(m > 0.05) }'; }

# Waits up to $1 seconds for the game started as process $2 to end; its exit code in CODE.
wait_exit() {
    local i
    for i in $(seq $(($1 * 10))); do kill -0 "$2" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$2" 2>/dev/null; then kill "$2"; wait "$2" 2>/dev/null; return 1; fi
    wait "$2"
    CODE=$?
}

# Starts the game with options "$@" (its output in stderr-$tag.txt), waits for its launcher and
# presses Start, with the mouse when $how is click, else with Return (Start has the focus);
# returns once the game covers the screen (its picture in $out/$tag.png).
start_game() {
    local tag=$1 how=$2
    shift 2
    (cd "$out/run" && VEXMIRE_PRESENT_STATS=1 e2e_wl_exec "$build/vexmire" "$@") >"$out/stdout-$tag.txt" \
        2>"$out/stderr-$tag.txt" &
    game=$!
    e2e_wl_wait_window 320 240 30 "$out/desktop.png" "$out/launcher-$tag.png" ||
        fail "no launcher of 320 x 240 on the Wayland desktop ($tag; last seen ${DW}x$DH)"
    LX=$DX; LY=$DY
    if [ "$how" = click ]; then
        e2e_wl_click $((LX + 166)) $((LY + 155)) || fail "weston did not take the pointer to Start ($tag)"
    else
        xdotool key Return
    fi
    e2e_wl_wait_window 1024 768 30 "$out/launcher-$tag.png" "$out/$tag.png" ||
        fail "Start did not show the game on the whole screen ($tag)"
    sleep 1   # a second of the game, to see in its picture
    e2e_wl_screenshot "$out/$tag.png"
}

# Ends the running game with Escape; the launcher is back where it was.
end_game() {
    xdotool key Escape
    e2e_wl_wait_window 320 240 30 "$out/desktop.png" "$out/back-$1.png" ||
        fail "Escape did not bring the launcher back ($1; last seen ${DW}x$DH)"
    [ "$DX" -eq "$LX" ] && [ "$DY" -eq "$LY" ] || fail "the launcher moved while the game ran ($1)"
}

# Waits up to 30 s for something wider than the launcher that picture $1 lacks (a box); the
# picture in $2.
wait_box() {
    local i
    for i in $(seq 120); do
        e2e_wl_screenshot "$2" && e2e_wl_difference "$1" "$2" && [ "$DW" -gt 320 ] && return 0
        sleep 0.25
    done
    return 1
}

# Closes the launcher with Escape; the program ends with code 0.
close_launcher() {
    xdotool key Escape
    wait_exit 30 "$game" || fail "the program did not end after Escape on its launcher ($1)"
    [ "$CODE" -eq 0 ] || fail "exit code $CODE after closing the launcher ($1)"
}

# A driver that gives windows no picture: a line and code 2, never a silent wait. (SDL gives Wayland
# windows their pictures through its renderer; this hint forbids that.)
(cd "$out/run" && SDL_FRAMEBUFFER_ACCELERATION=0 e2e_wl_exec "$build/vexmire") >"$out/stdout-nopixels.txt" \
    2>"$out/stderr-nopixels.txt" &
wait_exit 30 $! || fail "still running after 30 s with windows that cannot be drawn in"
[ "$CODE" -eq 2 ] || fail "exit code $CODE with windows that cannot be drawn in (2 expected)"
grep -q "cannot be drawn in" "$out/stderr-nopixels.txt" || fail "no line saying the windows cannot be drawn in"
echo "e2e wayland: windows that cannot be drawn in: exit code 2 ($(grep 'cannot be drawn in' "$out/stderr-nopixels.txt"))"

# The game, at the sharp scale that fills the screen's height (the default where no whole multiple fits).
start_game game click
lit "$out/game.png" 20 20 150 700 || fail "the game's picture does not reach the screen's left edge"
lit "$out/game.png" 192 144 640 480 || fail "the game's picture is dark"
xdotool keydown Right sleep 1.5 keyup Right
xdotool key alt+Return
# (The launcher, partly hidden now and drawn as the click left it, is not looked at: being smaller,
# it cannot hide a whole side of the game's window.)
E2E_WL_MASK="$LX $LY 320 240" e2e_wl_wait_window 640 480 30 "$out/launcher-game.png" "$out/window.png" ||
    fail "Alt+Enter did not make the game a 640 x 480 window (last seen ${DW}x$DH)"
lit "$out/window.png" "$DX" "$DY" 640 480 || fail "the game's window is dark"
xdotool key alt+Return
e2e_wl_wait_window 1024 768 30 "$out/launcher-game.png" "$out/fullscreen-again.png" ||
    fail "Alt+Enter again did not bring back full screen"
end_game game
mapfile -t saved < <(ls "$replays"/*.vxr 2>/dev/null)
[ ${#saved[@]} -eq 1 ] || fail "expected one replay in $replays, found ${#saved[@]}"
"$build/vxplay" --data "$data" --replay "${saved[0]}" --verify --trace "$out/trace.jsonl" --every 10 \
    2>"$out/vxplay.txt" || fail "vxplay refused the game's replay: $(cat "$out/vxplay.txt")"
read -r first most < <(sed -n 's/.*"playerX":\([0-9]*\).*/\1/p' "$out/trace.jsonl" |
    awk 'NR == 1 { f = $1 } $1 > m { m = $1 } END { print f, m }')
[ "$most" -gt "$first" ] || fail "holding Right did not move the robot (x $first, at most $most)"
echo "e2e wayland: game, Alt+Enter both ways, Escape: ok; Right moved the robot from x $first to $most"

# The Information box, by keys: Tab to it, Return opens it, Return closes it.
xdotool key Tab Return
wait_box "$out/back-game.png" "$out/information.png" || fail "Tab and Return showed no Information box"
box="${DW}x$DH"
xdotool key Return
e2e_wl_wait_window 320 240 30 "$out/desktop.png" "$out/information-closed.png" ||
    fail "Return did not close the Information box (last seen ${DW}x$DH)"
echo "e2e wayland: the Information box showed (what changed: $box) and closed"
# The options screen, by keys: Tab on to Options, Return opens it, Escape closes it.
xdotool key Tab Return
wait_box "$out/information-closed.png" "$out/options.png" || fail "Tab and Return on Options showed no options screen"
[ "$DW" -ge 560 ] && [ "$DH" -ge 410 ] || fail "the options screen is ${DW}x$DH, smaller than its 560 x 410"
options="${DW}x$DH"
xdotool key Escape
e2e_wl_wait_window 320 240 30 "$out/desktop.png" "$out/options-closed.png" ||
    fail "Escape did not close the options screen (last seen ${DW}x$DH)"
echo "e2e wayland: the options screen showed (what changed: $options) and closed"
close_launcher game

# Whole multiples only: 640 x 480 in the middle of 1024 x 768, black around.
start_game integer key --scale-mode integer
dark "$out/integer.png" 20 20 150 700 || fail "the border left of the whole-number picture is not black"
lit "$out/integer.png" 192 144 640 480 || fail "the whole-number picture is dark"
# What the compositor shows of our buffers is the frame itself, pixel for pixel: paused (a frame that
# stands still), the middle 640 x 480 of its picture against F12's PNG of the same frame, the
# picture X11's window surface shows one to one (tests/e2e/same_picture.sh).
xdotool key p
still() {
    e2e_wl_screenshot "$out/paused-1.png" && sleep 0.5 && e2e_wl_screenshot "$out/paused-2.png" &&
        [ "$(compare -metric AE "$out/paused-1.png" "$out/paused-2.png" null: 2>&1)" = 0 ]
}
e2e_wait_for 30 still || fail "the paused picture did not stand still"
xdotool key F12
e2e_wait_for 30 grep -q "screenshot saved to" "$out/stdout-integer.txt" || fail "F12 wrote no screenshot"
frame=$(sed -n 's/.*screenshot saved to //p' "$out/stdout-integer.txt" | tail -1)
convert "$out/paused-2.png" -crop 640x480+192+144 +repage "$out/paused-frame.png"
differ=$(compare -metric AE "$frame" "$out/paused-frame.png" null: 2>&1)
[ "$differ" = 0 ] || fail "the shown frame differs from the game's own picture of it in $differ pixels"
xdotool key p
echo "e2e wayland: the shown frame is the game's own picture of it, pixel for pixel"
end_game integer
close_launcher integer

# The GL path over EGL.
start_game gl key --renderer gl
lit "$out/gl.png" 192 144 640 480 || fail "the GL path's picture is dark"
end_game gl
close_launcher gl

# A Start that fails (no level in the data): SDL's message box (zenity, on Wayland) says why, Return
# closes it, and the program ends with code 1.
mkdir -p "$out/broken"
e2e_write_warp_fixture "$out/broken"
(cd "$out/broken" && e2e_wl_exec "$build/vexmire" --data "$out/broken") >"$out/stdout-broken.txt" 2>"$out/stderr-broken.txt" &
game=$!
e2e_wl_wait_window 320 240 30 "$out/desktop.png" "$out/launcher-broken.png" ||
    fail "no launcher without a level (last seen ${DW}x$DH)"
xdotool key Return
wait_box "$out/desktop.png" "$out/failed-start.png" || fail "a failed Start showed no message box"
xdotool key Return
wait_exit 30 "$game" || fail "the program did not end after its failed-Start box was closed"
[ "$CODE" -eq 1 ] || fail "exit code $CODE after a failed Start (1 expected)"
echo "e2e wayland: a failed Start showed its box and ended with code 1"

for tag in game integer gl; do
    echo "e2e wayland: $tag: $(grep -h 'vexmire: present:' "$out/stderr-$tag.txt" | head -1 | sed 's/^vexmire: present: //')"
done
# The window surface's modes went through our own buffers.
for tag in game integer; do
    grep -q "vexmire: present:.*through shared-memory buffers of our own" "$out/stderr-$tag.txt" ||
        fail "the $tag run did not present through our own buffers"
done
echo "e2e wayland: ok"
