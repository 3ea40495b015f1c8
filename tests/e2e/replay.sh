#!/usr/bin/env bash
# End-to-end: a game played for 20 s with xdotool and ended with Escape leaves a replay in the state
# folder; vxplay --verify accepts it and its last picture shows the score the game showed; the game's
# --play of it runs to its end and the launcher is back; --timedemo plays all its frames and says how
# fast. Needs the default data set.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/replay
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e replay: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }

[ -f "$data/VXDATA.GWP" ] || e2e_skip replay "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
replays=$XDG_STATE_HOME/vexmire/replays

e2e_start_x
(cd "$out/run" && exec "$build/vexmire") >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
e2e_wait_drawn "$launcher" || fail "the launcher showed no picture"
e2e_click_launcher "$launcher" 166 155
view=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window"
e2e_wait_drawn "$view" || fail "the game window showed no game"
e2e_geometry "$view"
e2e_play_for 20
kill -0 $game 2>/dev/null || fail "the game ended during play"
# Two pictures half a second apart: the score stands still, a blob passing over it does not.
e2e_screenshot "$out/last.png"
sleep 0.5
e2e_screenshot "$out/last2.png"
xdotool key Escape
e2e_wait_gone "VX Game Window" 60 || fail "Escape did not close the game window"
e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back after Escape"
wmctrl -c "Vexmire - Early Preview"
e2e_wait_exit $game 60 || fail "closing the launcher did not end the program"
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
# 20 s of play are some 2000 ticks; a machine too busy to keep up drops ticks rather than slowing
# the game, so only a replay of nearly nothing is wrong.
[ "$ticks" -ge 300 ] || fail "only $ticks ticks recorded in 20 s of play"
# The score digits the game showed last, against the ones the played-back game draws last: the
# picture fills the window at the largest scale that fits, centred.
read -r PS PX PY < <(awk -v w="$WW" -v h="$WH" 'BEGIN { s = w / 640 < h / 480 ? w / 640 : h / 480;
    printf "%f %d %d\n", s, (w - 640 * s) / 2, (h - 480 * s) / 2 }')
read -r CW CH CX CY < <(awk -v s="$PS" -v x="$((WX + PX))" -v y="$((WY + PY))" \
    'BEGIN { printf "%d %d %d %d\n", 112 * s, 24 * s, x + 96 * s, y + 14 * s }')
# Only the glyphs' colours count, where both pictures show them (the camera may have moved since,
# and a blob may pass), blurred so that the scaler's edges do not: the same digits come out near
# 0.02, one digit fewer 0.12, another number 0.35.
glyphs='(r > 0.8 && g > 0.45 && r - b > 0.12) ? 1 : 0'   # the font's yellow-white to orange
for shot in last last2; do
    convert "$out/$shot.png" -crop "${CW}x${CH}+$CX+$CY" +repage -fx "$glyphs" -colorspace Gray "$out/glyphs_$shot.png"
done
convert "$out/glyphs_last.png" "$out/glyphs_last2.png" -compose multiply -composite -blur 0x3 "$out/score_seen.png"
convert "$out/replayed.png" -crop 112x24+96+14 +repage -sample "${CW}x${CH}!" -fx "$glyphs" -colorspace Gray \
    -blur 0x3 "$out/score_replayed.png"
rmse=$(compare -metric RMSE "$out/score_seen.png" "$out/score_replayed.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.09) }' ||
    fail "the score the game showed and the replay's last picture differ (RMSE $rmse; score $score)"
echo "e2e replay: vxplay --verify accepts it: $ticks ticks, final score $score as shown (RMSE $rmse)"

# Watching it: Start plays the replay at real speed; at its end the launcher is back.
(cd "$out/run" && exec "$build/vexmire" --play "$replay") >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear for --play"
e2e_wait_drawn "$launcher" || fail "the launcher showed no picture for --play"
e2e_click_launcher "$launcher" 166 155
view=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window for --play"
started=$(date +%s)
e2e_wait_drawn "$view" || fail "the replay showed no game"
xdotool keydown Tab sleep 2 keyup Tab   # fast-forward for a while
e2e_screenshot "$out/playing.png"
# At real speed it lasts as long as the game did; a busy machine may take longer.
e2e_wait_gone "VX Game Window" 300 || fail "the replay did not end by itself"
took=$(($(date +%s) - started))
kill -0 $game 2>/dev/null || fail "the program ended with the replay"
e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back after the replay"
[ -z "$(e2e_windows_named Vexmire)" ] || fail "a message box came up: the replay differed ($(cat "$out/stderr.txt"))"
ls "$replays"/*.vxr | wc -l | grep -qx 1 || fail "watching a replay saved another one"
wmctrl -c "Vexmire - Early Preview"
e2e_wait_exit $game 60 || fail "closing the launcher did not end the program"
wait $game || fail "exit code $? after closing the launcher"
echo "e2e replay: --play ran it to its end in $took s (2 s of it fast-forwarded) and the launcher came back"

# The timedemo: the same replay at once, as fast as frames are shown, its figures, then the end.
frames=$("$build/vxplay" --data "$data" --replay "$replay" --bench | sed -n 's/.* frames \([0-9]*\) .*/\1/p')
(cd "$out/run" && timeout 600 "$build/vexmire" --timedemo "$replay") >"$out/timedemo.txt" 2>"$out/stderr.txt" ||
    fail "--timedemo ended with exit code $?"
grep -q "^timedemo: $frames frames handed over, $ticks ticks, " "$out/timedemo.txt" ||
    fail "--timedemo printed \"$(cat "$out/timedemo.txt")\", not the replay's $frames frames and $ticks ticks"
echo "e2e replay: $(cat "$out/timedemo.txt")"
