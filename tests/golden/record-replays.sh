#!/usr/bin/env bash
# Records the kept replays of real play (tests/golden/*.vxr) anew: the real game under Xvfb, played
# with xdotool, each game's replay taken from the state folder. Run only on purpose (the data set
# or the rules changed, and vxplay --verify refuses the old ones), and say why in the commit:
#     tests/golden/record-replays.sh [BUILD_DIR] (default the build of the Makefile's preset, on its
#     own data set; needs `make build`); RECORD_REPLAYS names the ones to record (default: all)
# Real play, unlike the scripted golden traces, has frames of 0, 1 and 2 ticks.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
preset=$(sed -n 's/^PRESET *?= *\([A-Za-z0-9_-]*\).*/\1/p' "$root/Makefile")
build=$(cd "${1:-$root/build/${preset:-release}}" && pwd)
data=$build/data-set
[ -f "$data/VXDATA.GWP" ] || { echo "record-replays: no data set in $data (make build)" >&2; exit 1; }
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
trap e2e_cleanup EXIT
run=$(mktemp -d /tmp/vx-record-replays.XXXXXX)
cp "$data/VXDATA.GWP" "$run/"
e2e_start_x

# A walk around the start with bursts of fire, 20 s.
play_walk() { e2e_play_for 20; }
# Standing at the start firing every weapon in turn while the blobs come, 30 s.
play_stand() {
    local end=$(($(date +%s) + 30)) n=0
    while [ "$(date +%s)" -lt "$end" ]; do
        xdotool keydown Control sleep 0.1 keyup Control sleep 0.3
        n=$((n + 1))
        [ $((n % 10)) -eq 0 ] && xdotool key Shift
        [ $((n % 7)) -eq 0 ] && xdotool keydown Left sleep 0.4 keyup Left
        [ $((n % 7)) -eq 3 ] && xdotool keydown Right sleep 0.4 keyup Right
    done
    return 0
}

# The process benchmark's walk: left along the landing deck, the camera following every frame, then
# round a loop through every direction; a timedemo of it scrolls the view nearly every frame, where
# the walk above redraws a seventh of the picture.
play_scroll() {
    xdotool keydown Left sleep 5 keyup Left keydown Up sleep 2 keyup Up keydown Right sleep 1.5 keyup Right \
        keydown Down sleep 2 keyup Down keydown Left sleep 1.5 keyup Left
}

for name in ${RECORD_REPLAYS:-walk stand scroll}; do
    rm -rf "$XDG_STATE_HOME/vexmire"
    (cd "$run" && exec "$build/vexmire") >/dev/null 2>"$run/stderr.txt" &
    game=$!
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || { echo "record-replays: no launcher" >&2; exit 1; }
    e2e_wait_drawn "$launcher" || { echo "record-replays: the launcher showed no picture" >&2; exit 1; }
    e2e_click_launcher "$launcher" 166 155
    view=$(e2e_wait_window "VX Game Window" 60) || { echo "record-replays: no game window" >&2; exit 1; }
    e2e_wait_drawn "$view" || { echo "record-replays: the game window showed no game" >&2; exit 1; }
    "play_$name"
    # Escape ends it unless the game was lost first.
    xdotool key Escape
    e2e_wait_gone "VX Game Window" 60 || true
    wmctrl -c "Vexmire - Early Preview"
    wait $game
    saved=$(ls "$XDG_STATE_HOME"/vexmire/replays/*.vxr)
    cp "$saved" "$here/$name.vxr"
    "$build/vxplay" --data "$data" --replay "$here/$name.vxr" --verify --bench | sed "s/^/record-replays: $name: /"
done
rm -rf "$run"
