#!/usr/bin/env bash
# End-to-end: a game played for 20 s with xdotool and ended with Escape leaves a replay in the state
# folder; vxplay --verify accepts it and its last picture shows the score the game showed. Needs the
# default data set.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/replay
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e replay: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }

if [ ! -f "$data/VXDATA.GWP" ]; then
    echo "e2e replay: SKIPPED: $data/VXDATA.GWP does not exist yet"
    exit 0
fi
cp "$data/VXDATA.GWP" "$out/run/"
replays=$XDG_STATE_HOME/vexmire/replays

e2e_start_x
(cd "$out/run" && exec "$build/vexmire") >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
launcher=$(e2e_wait_window "Vexmire - Early Preview" 15) || fail "the launcher did not appear"
sleep 1
e2e_click_launcher "$launcher" 166 155
e2e_wait_window "VX Game Window" 10 >/dev/null || fail "Start did not open the game window"
sleep 1
e2e_play_for 20
kill -0 $game 2>/dev/null || fail "the game ended during play"
e2e_screenshot "$out/last.png"
xdotool key Escape
e2e_wait_gone "VX Game Window" 10 || fail "Escape did not close the game window"
sleep 0.5
wmctrl -c "Vexmire - Early Preview"
for i in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
wait $game || fail "exit code $? after closing the launcher"

mapfile -t saved < <(ls "$replays"/*.vxr 2>/dev/null)
[ ${#saved[@]} -eq 1 ] || fail "expected one replay in $replays, found ${#saved[@]}"
replay=${saved[0]}
echo "e2e replay: saved $(basename "$replay") ($(stat -c %s "$replay") bytes)"
"$build/vxplay" --data "$data" --replay "$replay" --verify --frame "$out/replayed.png" --trace "$out/trace.jsonl" \
    --every 1000000 2>"$out/vxplay.txt" || fail "vxplay --verify refused the replay: $(cat "$out/vxplay.txt")"
score=$(tail -1 "$out/trace.jsonl" | sed 's/.*"score":\([-0-9]*\).*/\1/')
named=$(basename "$replay" | sed 's/.*_score-\([-0-9]*\).*/\1/')
[ "$score" = "$named" ] || fail "the replay's name says score $named, playing it back ends with $score"
ticks=$(tail -1 "$out/trace.jsonl" | sed 's/{"tick":\([0-9]*\),.*/\1/')
[ "$ticks" -ge 1800 ] || fail "only $ticks ticks recorded in 20 s of play"
# The score digits the game showed last, against the ones the played-back game draws last.
convert "$out/last.png" -crop 112x24+$((192 + 96))+$((144 + 14)) +repage "$out/score_seen.png"
convert "$out/replayed.png" -crop 112x24+96+14 +repage "$out/score_replayed.png"
diff=$(compare -metric AE "$out/score_seen.png" "$out/score_replayed.png" null: 2>&1)
[ "$diff" = "0" ] || fail "the score the game showed and the replay's differ ($diff pixels; score $score)"
echo "e2e replay: vxplay --verify accepts it: $ticks ticks, final score $score as shown"
