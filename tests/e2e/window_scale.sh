#!/usr/bin/env bash
# End-to-end, on a 1366 x 768 screen under openbox: `--window --scale 2` cannot have its 1280 x 960
# window, opens 640 x 480 and says on stderr which scale it used and why; `--scale 1` fits and says
# nothing about it.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/window_scale
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e window_scale: FAIL: $*"; sed 's/^/  stderr: /' "$out"/*-stderr.txt 2>/dev/null; exit 1; }
[ -f "$data/VXDATA.GWP" ] || e2e_skip window_scale "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }
said_scale() { grep -q "does not fit" "$1"; }

E2E_SCREEN=1366x768 E2E_WM=openbox e2e_start_x
for scale in 2 1; do
    err=$out/scale$scale-stderr.txt
    (cd "$out/run" && exec "$build/vexmire" --window --scale $scale) >"$out/scale$scale-stdout.txt" 2>"$err" &
    game=$!
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
    e2e_wait_for 60 has_focus "$launcher" || fail "the launcher never had the keyboard"
    xdotool key Return   # Start-o-matic has the focus
    window=$(e2e_wait_window "VX Game Window" 60) || fail "Return did not start a game"
    e2e_wait_drawn "$window" || fail "the game window showed nothing"
    e2e_geometry "$window"
    [ "$WW x $WH" = "640 x 480" ] || fail "--scale $scale on 1366 x 768 opened $WW x $WH, not 640 x 480"
    if [ $scale = 2 ]; then
        e2e_wait_for 60 said_scale "$err" || fail "--scale 2 gave a smaller window without a word"
        grep -q "scale 2 (1280 x 960) does not fit the 1366 x [0-9]* the screen leaves for windows; using scale 1 (640 x 480)" "$err" ||
            fail "the line does not say which scale was used and why: $(grep 'does not fit' "$err")"
        echo "e2e window_scale: --scale 2 opened 640 x 480 and said: $(grep 'does not fit' "$err")"
    else
        said_scale "$err" && fail "--scale 1 fits, yet the program says: $(grep 'does not fit' "$err")"
        echo "e2e window_scale: --scale 1 opened 640 x 480 without a word about it"
    fi
    e2e_wait_for 60 has_focus "$window" || fail "the game window never had the keyboard"
    xdotool key Escape
    e2e_wait_gone "VX Game Window" 60 || fail "Escape did not end the game"
    wmctrl -c "Vexmire - Early Preview" || fail "wmctrl could not ask the launcher to close"
    e2e_wait_exit $game || { kill $game; fail "closing the launcher did not end the program"; }
    wait $game
    code=$?
    [ $code -eq 0 ] || fail "exit code $code after closing the launcher"
done
echo "e2e window_scale: ok"
