#!/usr/bin/env bash
# End-to-end: SIGTERM and SIGINT end the program in every state, with that state's exit code (0 from
# the launcher, a game, the Information box and a replay's divergence box; 1 from a failed Start's
# box), and the box goes with it; a program killed while a box is up takes the box and its windows
# along. While a replay's divergence box is up, the launcher behind it shows itself, not the game.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/signals
rm -rf "$out" && mkdir -p "$out/warp_only" "$out/bin" "$out/run"
cp "$build/vexmire" "$out/bin/vexmire"   # no VXDATA.GWP beside this copy: Start fails without one
e2e_write_warp_fixture "$out/warp_only"
trap e2e_cleanup EXIT
fail() { echo "e2e signals: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
LAUNCHER="Vexmire - Early Preview"
e2e_start_x

# Starts the program ($1: folder, then its arguments) and waits until its launcher shows its logo.
start() {
    local folder=$1
    shift
    # With SIGINT and SIGTERM as a terminal would give them, whatever this run inherited: a run
    # started in the background of a shell without job control has SIGINT ignored, and the game
    # rightly keeps a signal it was started with ignored.
    (cd "$folder" && exec env --default-signal=INT,TERM "$@") >"$out/stdout.txt" 2>"$out/stderr.txt" &
    game=$!
    launcher=$(e2e_wait_window "$LAUNCHER" 60) || fail "the launcher did not appear"
    e2e_wait_drawn "$launcher" || fail "the launcher never showed its logo"
}

# The program's children (SDL's message box helper among them).
children() { pgrep -P "$game" | tr '\n' ' '; }

# Sends signal $1 and expects the program to end (within a generous bound) with exit code $2 and
# every window of its own gone; $3 names the state.
expect_end() {
    local sig=$1 want=$2 state=$3 helpers i code started ended
    helpers=$(children)
    started=$(date +%s%N)
    kill -s "$sig" "$game"
    e2e_wait_exit "$game" 60
    ended=$(date +%s%N)
    if kill -0 "$game" 2>/dev/null; then
        kill -9 "$game"
        fail "$sig did not end the program in the state: $state"
    fi
    wait "$game"
    code=$?
    [ "$code" -eq "$want" ] || fail "exit code $code after $sig in the state: $state (expected $want)"
    for title in "$LAUNCHER" "VX Game Window" "Vexmire" "Vexmire Preview"; do
        e2e_wait_gone "$title" 60 || fail "the window \"$title\" stayed after $sig in the state: $state"
    done
    for i in $helpers; do
        kill -0 "$i" 2>/dev/null && fail "the helper process $i stayed after $sig in the state: $state"
    done
    echo "e2e signals: $sig in the state \"$state\": ended in $(((ended - started) / 1000000)) ms, exit code $code"
}

open_information() {
    e2e_click_launcher "$launcher" 166 185
    e2e_wait_window "Vexmire Preview" 60 >/dev/null || fail "the Information box did not appear"
}

failed_start() {
    e2e_click_launcher "$launcher" 166 155
    e2e_wait_window "Vexmire" 60 >/dev/null || fail "no message box after a Start that fails"
}

for sig in TERM INT; do
    start "$out/warp_only" "$out/bin/vexmire"
    expect_end $sig 0 "the launcher"

    start "$out/warp_only" "$out/bin/vexmire"
    open_information
    expect_end $sig 0 "the Information box"

    start "$out/warp_only" "$out/bin/vexmire"
    failed_start
    expect_end $sig 1 "a failed Start's box"
done

# Killed while a box is up: its helper, which holds the program's connection to the X server, goes
# too, and with it the box and the launcher.
start "$out/warp_only" "$out/bin/vexmire"
open_information
helpers=$(children)
[ -n "$helpers" ] || echo "e2e signals: (the box runs without a helper process here)"
kill -9 "$game"
wait "$game" 2>/dev/null
for title in "Vexmire Preview" "$LAUNCHER"; do
    e2e_wait_gone "$title" 60 || fail "the window \"$title\" stayed after the program was killed"
done
for i in $helpers; do
    e2e_wait_exit "$i" 60
    kill -0 "$i" 2>/dev/null && fail "the box's helper $i outlived the killed program"
done
echo "e2e signals: killed with a box up: the box, its helper ($helpers) and the launcher went with it"

[ -f "$data/VXDATA.GWP" ] || e2e_skip signals "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"

# During a game: the windows close as the player would close them; the game is saved as a replay.
replays=$XDG_STATE_HOME/vexmire/replays
start "$out/run" "$build/vexmire"
e2e_click_launcher "$launcher" 166 155
view=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window"
e2e_wait_drawn "$view" || fail "the game window showed no game"   # the game has begun: it is saved
expect_end TERM 0 "a game"
[ "$(ls "$replays"/*.vxr 2>/dev/null | wc -l)" -eq 1 ] || fail "the game ended by SIGTERM was not saved as a replay"

# A paused game (the loop waits for messages then): P darkens the picture, then SIGINT.
brightness() { import -window root -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null; }
start "$out/run" "$build/vexmire"
e2e_click_launcher "$launcher" 166 155
view=$(e2e_wait_window "VX Game Window" 10) || fail "Start did not open the game window"
lit=0
for i in $(seq 100); do
    lit=$(brightness)
    awk -v b="$lit" 'BEGIN { exit !(b > 0.1) }' && break
    sleep 0.1
done
xdotool key --window "$view" p
paused=0
for i in $(seq 100); do
    now=$(brightness)
    awk -v b="$now" -v l="$lit" 'BEGIN { exit !(b < 0.75 * l) }' && { paused=1; break; }
    sleep 0.1
done
[ $paused -eq 1 ] || fail "the game did not show its pause (brightness $lit, then $now)"
expect_end INT 0 "a paused game"

# Killed during a game: what it wrote as it went is kept at the next start as a replay cut off,
# which vxplay verifies up to where it ends.
start "$out/run" "$build/vexmire"
e2e_click_launcher "$launcher" 166 155
e2e_wait_window "VX Game Window" 10 >/dev/null || fail "Start did not open the game window"
xdotool keydown Right
part=
for i in $(seq 300); do
    part=$(ls "$replays"/*.vxr.part 2>/dev/null | head -1)
    [ -n "$part" ] && [ "$(stat -c %s "$part")" -gt 32 ] && break
    part=
    sleep 0.1
done
xdotool keyup Right
[ -n "$part" ] || fail "no part file was written while the game ran"
kill -9 "$game"
wait "$game" 2>/dev/null
e2e_wait_gone "VX Game Window" 10 || fail "the killed game's window stayed"
# Written to two minutes ago: no other running game's.
touch -d '2 minutes ago' "$part"
start "$out/run" "$build/vexmire"
grep -q "a game cut short .* is kept as the replay" "$out/stderr.txt" || fail "the next start did not keep the cut game"
cut=$(ls "$replays"/*_cut.vxr 2>/dev/null | head -1)
[ -n "$cut" ] || fail "no replay named _cut in $replays"
[ -e "$part" ] && fail "the part file stayed beside the replay kept from it"
expect_end TERM 0 "the launcher after a crash"
"$build/vxplay" --data "$data" --replay "$cut" --verify >"$out/vxplay.txt" 2>&1 ||
    fail "vxplay --verify refused the cut replay: $(cat "$out/vxplay.txt")"
grep -q "matches this game up to where it was cut off" "$out/vxplay.txt" || fail "vxplay said: $(cat "$out/vxplay.txt")"
echo "e2e signals: killed in a game, kept as $(basename "$cut"): $(cat "$out/vxplay.txt")"

# A replay made on another data set (the fingerprint changed): Start shows the divergence box.
{ head -c 8 "$root/tests/golden/walk.vxr"; printf '\x00\x00\x00\x00\x00\x00\x00\x00'; tail -c +17 "$root/tests/golden/walk.vxr"; } >"$out/other.vxr"
start "$out/run" "$build/vexmire" --play "$out/other.vxr"
e2e_click_launcher "$launcher" 166 155
box=$(e2e_wait_window "Vexmire" 60) || fail "no message box for a replay made on another data set"
# The launcher behind the box shows its logo, not what the game window left: the logo's part above
# the buttons, scaled back to its own size, against the logo, where the box and its frame leave it free.
e2e_geometry "$box"
BX=$((WX - 30)) BY=$((WY - 30)) BW=$((WW + 60)) BH=$((WH + 60))
e2e_launcher_layout "$launcher"
rmse=1
end=$(($(date +%s) + 60))
while [ "$(date +%s)" -lt "$end" ]; do
    e2e_screenshot "$out/behind_box.png"
    convert "$out/behind_box.png" -fill black -draw "rectangle $BX,$BY $((BX + BW)),$((BY + BH))" \
        -crop $((320 * LS))x$((130 * LS))+$LX+$LY +repage -sample '320x130!' "$out/behind_seen.png"
    convert "$build/resources/VXLOGO.bmp" -fill black \
        -draw "rectangle $(((BX - LX) / LS)),$(((BY - LY) / LS)) $(((BX + BW - LX) / LS)),$(((BY + BH - LY) / LS))" \
        -crop 320x130+0+0 +repage "$out/behind_expected.png"
    rmse=$(compare -metric RMSE "$out/behind_seen.png" "$out/behind_expected.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
    awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.05) }' && break
    sleep 0.1
done
awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.05) }' ||
    fail "the launcher behind the replay's box does not show its logo (RMSE $rmse, see $out/behind_box.png)"
echo "e2e signals: the launcher behind the replay's box shows its logo (RMSE $rmse)"
expect_end TERM 0 "a replay's divergence box"
echo "e2e signals: ok"
