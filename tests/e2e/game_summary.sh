#!/usr/bin/env bash
# End-to-end: a game ended with Escape leaves its last frame darkened with "GAME OVER", the score and
# the best scores (read from the state folder, the new score written there); a key brings the
# launcher back; a second game, of no points, takes no row, and its summary goes by itself. Needs the
# default data set.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/game_summary
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e game_summary: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }

[ -f "$data/VXDATA.GWP" ] || e2e_skip game_summary "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
scores=$XDG_STATE_HOME/vexmire/scores.txt
replays=$XDG_STATE_HOME/vexmire/replays
# Best scores of earlier runs, one of them higher than any game of a few seconds reaches.
mkdir -p "$(dirname "$scores")"
printf 'vexmire-scores 1\n5000 1766700000\n120 1766600000\n120 1766650000\n' >"$scores"

# Succeeds when window $1 shows the same picture twice, 0.3 s apart, into $2: the game's backdrop
# moves every frame, the summary's picture stands still.
still_picture() {
    import -window "$1" "$2.a.png" 2>/dev/null && sleep 0.3 && import -window "$1" "$2" 2>/dev/null &&
        [ "$(compare -metric AE "$2.a.png" "$2" null: 2>&1)" = 0 ]
}
# Mean brightness of a picture, 0 to 1.
brightness() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }

start_game() {
    e2e_click_launcher "$launcher" 166 155
    view=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window ($1)"
    e2e_wait_drawn "$view" || fail "the game window showed no game ($1)"
}

e2e_start_x
(cd "$out/run" && exec "$build/vexmire") >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
e2e_wait_drawn "$launcher" || fail "the launcher showed no picture"
before=$(date +%s)
start_game "first game"
e2e_play_for 6
import -window "$view" "$out/playing.png" 2>/dev/null
xdotool key Escape
# The picture stands still once the summary shows (the score was written as it began).
e2e_wait_for 60 still_picture "$view" "$out/summary.png" || fail "the summary's picture never stood still"
[ -n "$(e2e_windows_named "VX Game Window")" ] || fail "the game window closed without a summary"
lit=$(brightness "$out/playing.png") dark=$(brightness "$out/summary.png")
awk -v l="$lit" -v d="$dark" 'BEGIN { exit !(d < l * 0.8) }' ||
    fail "the summary is not darker than the game (brightness $dark against $lit)"
echo "e2e game_summary: the summary shows (brightness $dark against $lit while playing)"
xdotool key space
e2e_wait_gone "VX Game Window" 60 || fail "a key did not end the summary"
e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back after the summary"
e2e_wait_drawn "$launcher" || fail "the launcher back after the summary showed no picture"
after=$(date +%s)

# The file: the earlier scores and this game's, best first, this game's dated now.
mapfile -t saved < <(ls "$replays"/*.vxr 2>/dev/null)
[ ${#saved[@]} -eq 1 ] || fail "expected one replay in $replays, found ${#saved[@]}"
score=$(basename "${saved[0]}" | sed 's/.*_score-\([-0-9]*\).*/\1/')
head -1 "$scores" | grep -qx "vexmire-scores 1" || fail "$scores lost its first line: $(head -1 "$scores")"
# A game of no points takes no row.
rows=4
if [ "$score" -gt 0 ]; then
    rows=5
    line=$(grep -n "^$score [0-9]*$" "$scores" | tail -1)
    [ -n "$line" ] || fail "the score $score is not in $scores: $(tr '\n' '|' <"$scores")"
    date=${line##* }
    [ "$date" -ge "$before" ] && [ "$date" -le "$after" ] || fail "the score's date $date is not the game's ($before..$after)"
fi
tail -n +2 "$scores" | sort -s -k1,1nr | cmp -s - <(tail -n +2 "$scores") || fail "$scores is not best first: $(tr '\n' '|' <"$scores")"
[ "$(wc -l <"$scores")" -eq $rows ] || fail "$scores should hold $((rows - 1)) scores: $(tr '\n' '|' <"$scores")"
echo "e2e game_summary: a key brought the launcher back; $scores holds $((rows - 1)) scores (this game's: $score)"

# A second game, ended at once and left alone: its summary goes by itself, and its score of 0 is
# no best score.
cp "$scores" "$out/scores-before.txt"
start_game "second game"
xdotool key Escape
e2e_wait_gone "VX Game Window" 60 || fail "the summary did not end by itself"
cmp -s "$scores" "$out/scores-before.txt" || fail "a game of no points changed $scores: $(tr '\n' '|' <"$scores")"
e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back after the second summary"
kill -0 $game 2>/dev/null || fail "the program ended with the summary"
wmctrl -c "Vexmire - Early Preview"
e2e_wait_exit $game 60 || fail "closing the launcher did not end the program"
wait $game || fail "exit code $? after closing the launcher"
grep -q "warning" "$out/stderr.txt" && fail "warnings with a good scores file"
echo "e2e game_summary: ok (the second summary ended by itself; exit code 0)"
