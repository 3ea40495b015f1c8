#!/usr/bin/env bash
# End-to-end: each level of the data set played on a 1920 x 1080 screen, chosen with --level: Start
# shows it (in colours of its own), a few seconds of play and Escape end the game, whose summary is
# kept as a picture, the launcher comes back; the replay saved names the level: vxplay verifies it
# on that level and refuses it on the first one, naming the level; the game's --play alone plays
# it on its level. Needs the default data set.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/levels
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e levels: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }

[ -f "$data/VXDATA.GWP" ] || e2e_skip levels "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
replays=$XDG_STATE_HOME/vexmire/replays
# The mean colour of a picture as "r g b", each 0 to 1.
mean_colour() { convert "$1" -resize 1x1\! -format '%[fx:r] %[fx:g] %[fx:b]' info:; }
# Succeeds once the replays' folder holds more than $1 replays.
more_replays() { [ "$(ls "$replays"/*.vxr 2>/dev/null | wc -l)" -gt "$1" ]; }

E2E_SCREEN=1920x1080 e2e_start_x
for level in LEVEL01.FMP LEVEL02.FMP LEVEL03.FMP; do
    (cd "$out/run" && exec "$build/vexmire" --level "$level") >"$out/stdout.txt" 2>"$out/stderr.txt" &
    game=$!
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear ($level)"
    e2e_wait_drawn "$launcher" || fail "the launcher showed no picture ($level)"
    e2e_click_launcher "$launcher" 166 155
    view=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window ($level)"
    e2e_wait_drawn "$view" || fail "the game window showed no game ($level)"
    before=$(ls "$replays"/*.vxr 2>/dev/null | wc -l)
    e2e_play_for 8
    e2e_screenshot "$out/${level%.FMP}.png"
    xdotool key Escape
    e2e_wait_for 60 more_replays "$before" ||
        fail "no replay was saved ($level)"
    sleep 1
    e2e_screenshot "$out/${level%.FMP}-summary.png"
    xdotool key space
    e2e_wait_gone "VX Game Window" 60 || fail "the game window did not close ($level)"
    e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back ($level)"
    wmctrl -c "Vexmire - Early Preview"
    e2e_wait_exit $game 60 || fail "closing the launcher did not end the program ($level)"
    wait $game || fail "exit code $? after closing the launcher ($level)"
    grep -q "warning\|could not" "$out/stderr.txt" && fail "$level: $(cat "$out/stderr.txt")"
    replay=$(ls -t "$replays"/*.vxr | head -1)
    cp "$replay" "$out/${level%.FMP}.vxr"
    "$build/vxplay" --data "$data" --level "$level" --replay "$replay" --verify >"$out/verify.txt" 2>&1 ||
        fail "vxplay does not accept the replay on $level: $(cat "$out/verify.txt")"
    echo "e2e levels: $level played, its replay verified ($(mean_colour "$out/${level%.FMP}.png"))"
done

# Each level looks like itself: the mean colours of the three screens differ.
c1=$(mean_colour "$out/LEVEL01.png") c2=$(mean_colour "$out/LEVEL02.png") c3=$(mean_colour "$out/LEVEL03.png")
apart() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); d = 0;
    for (i = 1; i <= 3; ++i) d += (x[i] - y[i]) ^ 2; exit !(sqrt(d) > 0.02) }'; }
apart "$c1" "$c2" || fail "the shaft looks like the first level ($c2 against $c1)"
apart "$c1" "$c3" || fail "the maze looks like the first level ($c3 against $c1)"
apart "$c2" "$c3" || fail "the shaft looks like the maze ($c2 against $c3)"

# A replay of the shaft is refused on the first level, with the level's name.
if "$build/vxplay" --data "$data" --replay "$out/LEVEL02.vxr" --verify >"$out/refused.txt" 2>&1; then
    fail "the shaft's replay played on the first level"
fi
grep -q "played on the level LEVEL02.FMP, this game is on LEVEL01.FMP" "$out/refused.txt" ||
    fail "the refusal does not name the level: $(cat "$out/refused.txt")"

# Watched with --play and no --level, the shaft's replay plays on the shaft, to its end.
(cd "$out/run" && exec "$build/vexmire" --play "$out/LEVEL02.vxr") >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear (--play)"
e2e_wait_drawn "$launcher" || fail "the launcher showed no picture (--play)"
e2e_click_launcher "$launcher" 166 155
e2e_wait_window "VX Game Window" 60 >/dev/null || fail "Start did not play the replay"
e2e_wait_gone "VX Game Window" 120 || fail "the replay did not end"
grep -q "not played\|differs\|stopped" "$out/stderr.txt" && fail "the shaft's replay was not played: $(cat "$out/stderr.txt")"
wmctrl -c "Vexmire - Early Preview"
e2e_wait_exit $game 60 || fail "closing the launcher did not end the program (--play)"
wait $game || fail "exit code $? after the replay (--play)"
echo "e2e levels: ok (each level its own colours; the shaft's replay refused on the first level, named, and played on the shaft by --play alone)"
