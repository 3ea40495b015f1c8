#!/usr/bin/env bash
# End-to-end under weston's kiosk shell (every window full screen, the newest in front): a game
# started from the launcher by Return runs at once, not paused, twice in a row; Escape brings the
# launcher back. Needs the default data set.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
# shellcheck source=../../scripts/e2e-wayland.sh
source "$root/scripts/e2e-wayland.sh"
out=$build/e2e/wayland_kiosk
rm -rf "$out" && mkdir -p "$out/run"
trap 'e2e_cleanup; e2e_wl_cleanup' EXIT
fail() { echo "e2e wayland_kiosk: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
[ -f "$data/VXDATA.GWP" ] || e2e_skip wayland_kiosk "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"

E2E_WM=none e2e_start_x
E2E_WL_SHELL=kiosk e2e_start_weston
(cd "$out/run" && e2e_wl_exec "$build/vexmire") >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
alive() { kill -0 $game 2>/dev/null || fail "the program ended during: $1"; }
mean() { convert "$1" -format '%[fx:mean]' info:; }
# Something is drawn (the kiosk shell's own background is black).
drawn() { e2e_wl_screenshot "$1" && awk -v m="$(mean "$1")" 'BEGIN { exit !(m > 0.05) }'; }
e2e_wait_for 60 drawn "$out/launcher.png" || fail "the launcher was never drawn"
cp "$out/launcher.png" "$out/before.png"

for round in 1 2; do
    xdotool key Return
    # The game's picture, then its next ones: a running game moves (its backdrop swirls), a paused
    # one stands darkened.
    changed_from() { e2e_wl_screenshot "$2" && ! compare -metric AE "$1" "$2" null: 2>/dev/null; }
    e2e_wait_for 60 changed_from "$out/before.png" "$out/game-$round-a.png" || fail "Return showed no game (round $round)"
    alive "the start of game $round"
    moving() { e2e_wl_screenshot "$out/game-$round-b.png" && ! compare -metric AE "$out/game-$round-a.png" "$out/game-$round-b.png" null: 2>/dev/null &&
               e2e_wl_screenshot "$out/game-$round-a.png"; }
    for step in 1 2 3; do
        e2e_wait_for 30 moving || fail "game $round started by Return stands still (paused?), see $out/game-$round-b.png"
    done
    echo "e2e wayland_kiosk: game $round started by Return runs ($(mean "$out/game-$round-b.png") mean brightness)"
    xdotool key Escape
    back() { e2e_wl_screenshot "$out/back-$round.png" && compare -metric AE "$out/launcher.png" "$out/back-$round.png" null: 2>/dev/null; }
    e2e_wait_for 60 back || fail "Escape did not bring the launcher back (round $round)"
    cp "$out/back-$round.png" "$out/before.png"
done
kill -TERM $game
e2e_wait_exit $game 60 || { kill -9 $game; fail "the program did not end on SIGTERM"; }
echo "e2e wayland_kiosk: ok"
