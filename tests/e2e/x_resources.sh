#!/usr/bin/env bash
# End-to-end: games started and ended from the launcher leave nothing behind on the X server: after
# the first game (which makes what is kept for the next ones, the hidden cursor), three more leave
# the program's X resources, by kind, where they were. Needs the default data set.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/x_resources
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e x_resources: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }

[ -f "$data/VXDATA.GWP" ] || e2e_skip x_resources "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
e2e_start_x
(cd "$out/run" && exec "$build/vexmire") >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
launcher=$(e2e_wait_window "Vexmire - Early Preview" 15) || fail "the launcher did not appear"

# The program's X resources as xrestop counts them, one "kind=count" a word.
resources() {
    xrestop -b -m 1 2>/dev/null | awk '
        /^[0-9]+ - / { ours = ($0 ~ /Vexmire - Early Preview/) }
        ours && /: / && !/res_base|res_mask|bytes/ { split($0, kv, ":"); gsub(/[ \t]/, "", kv[1]); gsub(/[ \t]/, "", kv[2]); printf "%s=%s ", kv[1], kv[2] }
        END { print "" }'
}

# One game: Start, the game window shown, closed as a window manager closes it, the launcher back.
game_cycle() {
    e2e_click_launcher "$launcher" 166 155
    e2e_wait_window "VX Game Window" 10 >/dev/null || fail "Start did not open the game window (game $1)"
    wmctrl -c "VX Game Window" || fail "wmctrl could not ask the game window to close (game $1)"
    e2e_wait_gone "VX Game Window" 10 || fail "the game window did not close (game $1)"
    kill -0 $game 2>/dev/null || fail "the program ended during game $1"
}

game_cycle 1
# The game window is gone from the screen before the program has released all of it: wait for the
# count to settle, as two readings in a row that agree.
settled() {
    local last now i
    last=$(resources)
    for i in $(seq 50); do
        sleep 0.2
        now=$(resources)
        [ "$now" = "$last" ] && [ -n "$now" ] && { echo "$now"; return 0; }
        last=$now
    done
    echo "$now"
}
before=$(settled)
[ -n "$before" ] || fail "xrestop does not list the program"
for n in 2 3 4; do game_cycle $n; done
# Three more games: each kind back where it was (a leak never comes back down: bounded wait).
after=
for i in $(seq 50); do
    after=$(resources)
    [ "$after" = "$before" ] && break
    sleep 0.2
done
[ "$after" = "$before" ] || fail "three more games left X resources behind: before $before, after $after"
echo "e2e x_resources: after 1 and after 4 games: $after"
wmctrl -c "Vexmire - Early Preview"
for i in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
wait $game || fail "exit code $? after closing the launcher"
echo "e2e x_resources: ok"
