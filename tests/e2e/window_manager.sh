#!/usr/bin/env bash
# End-to-end under a window manager that keeps the sizes windows ask for (openbox) on a 1366 x 768
# screen: the game starts full screen over the whole screen with the picture filling its height,
# Alt+Enter gives a 640 x 480 window and a second Alt+Enter full screen again. Both present paths:
# the window surface and OpenGL (Mesa's software rasterizer, which sends only what changed). Then GL
# started in a window: its first Alt+Enter grows the window while frames are being sent.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/window_manager
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e window_manager: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
[ -f "$data/VXDATA.GWP" ] || e2e_skip window_manager "$data/VXDATA.GWP does not exist yet"
command -v openbox >/dev/null || fail "openbox is not installed (scripts/deps.sh test installs it)"
cp "$data/VXDATA.GWP" "$out/run/"

# Starts the program with the given options under openbox on a 1366 x 768 screen and clicks Start.
start_game() {
    E2E_WM=openbox E2E_SCREEN=1366x768 e2e_start_x
    (cd "$out/run" && exec "$build/vexmire" "$@") >"$out/stdout.txt" 2>"$out/stderr.txt" &
    game=$!
    E2E_PIDS+=($game)
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
    e2e_wait_drawn "$launcher" || fail "the launcher showed no picture"
    e2e_click_launcher "$launcher" 166 155
    view=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window"
}

# Escape ends the game; closing the launcher then ends the program with exit code 0.
end_game() {
    xdotool key Escape
    e2e_wait_gone "VX Game Window" 60 || fail "Escape did not close the game window"
    e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back after Escape"
    wmctrl -c "Vexmire - Early Preview"
    e2e_wait_exit $game 60 || fail "closing the launcher did not end the program"
    wait $game || fail "exit code $? after closing the launcher"
    e2e_stop_x
}

# Whether the game window is full screen (yes) or not (no) at the size WxH; sets state.
window_is() {
    e2e_geometry "$view"
    state=no
    xprop -id "$view" _NET_WM_STATE | grep -q FULLSCREEN && state=yes
    [ "$state" = "$1" ] && [ "${WW}x$WH" = "$2" ]
}

# Waits up to 30 s for the game window to be full screen (yes) or not (no) at the size WxH.
expect() {
    e2e_wait_for 30 window_is "$1" "$2" ||
        fail "$renderer, $3: the game window is ${WW}x$WH, full screen: $state (wanted $2, full screen: $1)"
}

# Whether the screen shows the sharp scale filling the height: a 1024 x 768 picture in the middle,
# black borders either side; sets left and middle.
fills_height() {
    e2e_screenshot "$out/full.png"
    left=$(convert "$out/full.png" -crop 170x768+0+0 +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
    middle=$(convert "$out/full.png" -crop 1024x768+171+0 +repage -unique-colors -format '%w' info:)
    [ "$left" = "0" ] && [ "$middle" -gt 100 ]
}

for renderer in sdl gl; do
    start_game --renderer "$renderer"
    expect yes 1366x768 "at the start"
    e2e_wait_for 30 fills_height || fail "the left border is not black ($left) or the middle has only $middle colours"
    echo "e2e window_manager: $renderer: full screen over 1366 x 768, the picture filling its height ($middle colours)"

    xdotool key alt+Return
    expect no 640x480 "after Alt+Enter"
    xdotool key alt+Return
    expect yes 1366x768 "after a second Alt+Enter"
    echo "e2e window_manager: $renderer: Alt+Enter gave a 640 x 480 window and full screen again"
    end_game
    echo "e2e window_manager: $renderer ok"
done

renderer=gl
start_game --renderer gl --window --scale 1
expect no 640x480 "started in a window"
e2e_wait_drawn "$view" || fail "the game in a window showed no frame"
xdotool key alt+Return
expect yes 1366x768 "after Alt+Enter from a window"
# Frames go on at the new size: the picture fills the screen's height.
e2e_wait_for 30 fills_height || fail "no full-screen frame after Alt+Enter from a window (border $left, $middle colours)"
kill -0 $game 2>/dev/null || fail "the game ended after Alt+Enter from a window"
end_game
echo "e2e window_manager: gl started in a window went full screen, ok"
