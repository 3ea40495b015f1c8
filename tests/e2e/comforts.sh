#!/usr/bin/env bash
# End-to-end: the command line (--help, --version, a bad option), the settings file written on the
# first start, a windowed game, a fire key bound to Space that fires, the pause key freezing the
# picture and resuming it, and F12 writing a 640 x 480 PNG with its 256-colour palette.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/comforts
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e comforts: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
game_bin=$build/vexmire

# --help: every option on its own line, exit 0.
"$game_bin" --help >"$out/help.txt" 2>&1 || fail "--help ended with exit code $?"
for option in --help --version --window --fullscreen --scale --data --config --nosound --nomusic; do
    grep -qE "^ +(-h,)?$option( |$)" "$out/help.txt" || fail "--help has no line for $option"
done
# --version: the name and the project's version from CMakeLists.txt.
version=$(sed -n 's/^project(vexmire VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ "$("$game_bin" --version)" = "vexmire $version" ] || fail "--version says '$("$game_bin" --version)', not 'vexmire $version'"
# A bad option: exit 2, one line naming it and the usage line, before any window (no display needed).
DISPLAY= "$game_bin" --scale 0 >"$out/bad.out" 2>"$out/bad.err"
code=$?
[ $code -eq 2 ] || fail "a bad --scale ended with exit code $code, not 2"
[ "$(wc -l <"$out/bad.err")" -eq 2 ] && grep -q -- "--scale" "$out/bad.err" && grep -q "^Usage: vexmire" "$out/bad.err" ||
    fail "a bad --scale did not print the fault and the usage line: $(cat "$out/bad.err")"
echo "e2e comforts: --help, --version ($version) and a refused option (exit code 2) ok"

# The first start writes the settings file, each setting explained, before any window is needed.
DISPLAY= "$game_bin" >/dev/null 2>&1
ini=$XDG_CONFIG_HOME/vexmire/vexmire.ini
[ -f "$ini" ] || fail "the first start wrote no $ini"
grep -q '^fire = Left Ctrl, Right Ctrl$' "$ini" || fail "the settings file lacks the default fire keys"
awk '/^[a-z_0-9]+ = / { if (prev !~ /^# /) bad = bad " " $1 } { prev = $0 } END { if (bad) { print bad; exit 1 } }' "$ini" ||
    fail "settings without a comment above them"
echo "e2e comforts: first start wrote $(grep -c ' = ' "$ini") explained settings"

[ -f "$data/VXDATA.GWP" ] || e2e_skip comforts "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
# The first fire and extra2 lines are [keys]'s; Space leaves extra2, which would otherwise share it.
sed -i -e '0,/^fire = .*/s//fire = Space/' -e '0,/^extra2 = .*/s//extra2 = none/' "$ini"
export XDG_PICTURES_DIR=$out/pictures
shots=$XDG_PICTURES_DIR/vexmire

replays=$XDG_STATE_HOME/vexmire/replays

e2e_start_x
(cd "$out/run" && exec "$game_bin" --window) >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
alive() { kill -0 $game 2>/dev/null || fail "the program ended unexpectedly during: $1"; }
launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
e2e_wait_drawn "$launcher" || fail "the launcher showed no picture"

# Starts a game from the launcher and waits for its first frame (its controls are read from then
# on): sets window.
start_game() {
    e2e_click_launcher "$launcher" 166 155
    window=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window ($1)"
    e2e_wait_drawn "$window" || fail "the game window showed no game ($1)"
    alive "the start of the game ($1)"
}

replay_count() { ls "$replays"/*.vxr 2>/dev/null | wc -l; }
# Ends the game with Escape and plays back the replay it saved: what the game did, tick by tick,
# as "weapon ammo0,ammo1,ammo2" lines in $out/$1.ticks.
end_game() {
    local before
    before=$(replay_count)
    xdotool key Escape
    e2e_wait_gone "VX Game Window" 60 || fail "Escape did not close the game window ($1)"
    e2e_wait_for 60 eval '[ "$(replay_count)" -gt '"$before"' ]' || fail "the game saved no replay ($1)"
    local replay
    replay=$(ls -t "$replays"/*.vxr | head -1)
    "$build/vxplay" --data "$data" --replay "$replay" --verify --trace "$out/$1.jsonl" --every 1 \
        2>"$out/$1.vxplay.txt" || fail "vxplay refused the replay of $1: $(cat "$out/$1.vxplay.txt")"
    sed -n 's/.*"weapon":\([0-9]*\),"ammo":\[\([-0-9,]*\)\].*/\1 \2/p' "$out/$1.jsonl" >"$out/$1.ticks"
    [ -s "$out/$1.ticks" ] || fail "the replay of $1 holds no ticks"
}
# How many ticks of game $1 spent ammunition (a shot fired), and the weapon at its end.
shots_fired() { awk -F'[ ,]' 'NR > 1 { for (i = 2; i <= 4; ++i) if ($i < last[i]) { n++; break } }
                         { for (i = 2; i <= 4; ++i) last[i] = $i } END { print n + 0 }' "$out/$1.ticks"; }
last_weapon() { tail -1 "$out/$1.ticks" | cut -d' ' -f1; }

# The first game: the window, full screen and back, a tap of Shift, and Ctrl that no longer fires.
start_game "the first game"
e2e_fullscreen_is "$window" no || fail "--window gave a full-screen game window"
echo "e2e comforts: --window opened the game in a window"
# Alt+Enter asks the window manager for full screen and back.
xdotool key alt+Return
e2e_wait_for 30 e2e_fullscreen_is "$window" yes || fail "Alt+Enter did not make the game window full screen"
xdotool key alt+Return
e2e_wait_for 30 e2e_fullscreen_is "$window" no || fail "a second Alt+Enter did not leave full screen"
echo "e2e comforts: Alt+Enter went full screen and back"
# A tap (press and release within a millisecond) of Shift switches to the second weapon, once.
xdotool key shift
xdotool keydown Control sleep 0.3 keyup Control
end_game ctrl
[ "$(last_weapon ctrl)" = 1 ] || fail "a tap of Shift left weapon $(last_weapon ctrl), not the second (1)"
[ "$(shots_fired ctrl)" = 0 ] || fail "Ctrl still fires with fire bound to Space ($(shots_fired ctrl) shots)"
echo "e2e comforts: a tap of Shift switched the weapon once; Ctrl no longer fires"

# The second game: Space fires, F12, pause.
start_game "the second game"
xdotool key shift   # the second weapon: its ammunition does not grow back
xdotool keydown space sleep 0.3 keyup space

# F12 writes the exact frame; the program says where.
shot() {
    local before
    before=$(grep -c "screenshot saved to" "$out/stdout.txt")
    xdotool key F12
    e2e_wait_for 30 eval '[ "$(grep -c "screenshot saved to" "$out/stdout.txt")" -gt '"$before"' ]' ||
        fail "F12 wrote no screenshot (no line on stdout says so)"
    local path
    path=$(grep "screenshot saved to" "$out/stdout.txt" | tail -1 | sed 's/.*screenshot saved to //')
    case $path in "$shots"/*.png) ;; *) fail "the screenshot went to $path, not into $shots" ;; esac
    [ -s "$path" ] || fail "the screenshot $path is not there"
    echo "$path"
}
running=$(shot)

# The PNG: 640 x 480, 8-bit indexed, a palette of 256 entries (768 bytes right after the header).
[ "$(identify -format '%w x %h' "$running")" = "640 x 480" ] || fail "the screenshot is $(identify -format '%w x %h' "$running")"
depth_type=$(od -A n -t x1 -j 24 -N 2 "$running" | tr -d ' \n')
[ "$depth_type" = "0803" ] || fail "the screenshot is not 8-bit indexed (bit depth and colour type $depth_type)"
plte=$(od -A n -t x1 -j 33 -N 8 "$running" | tr -d ' \n')
[ "$plte" = "00000300504c5445" ] || fail "the screenshot's palette is not 256 entries (PLTE header $plte)"
echo "e2e comforts: F12 wrote $(basename "$running"): 640 x 480 with 256 palette entries"

bright() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }
window_bright() { import -window "$window" png:- 2>/dev/null | convert png:- -colorspace Gray -format '%[fx:mean]' info:; }
darker_than() { awk -v p="$(window_bright)" -v r="$1" 'BEGIN { exit !(p != "" && p < r * 0.8) }'; }
shown_bright=$(window_bright)
xdotool key p
# The paused frame is shown darkened; then it stands still.
e2e_wait_for 30 darker_than "$shown_bright" || fail "P did not show the darkened paused frame"
alive "pause"
e2e_screenshot "$out/paused-a.png"
sleep 1   # the time the picture is watched standing still
e2e_screenshot "$out/paused-b.png"
compare -metric AE "$out/paused-a.png" "$out/paused-b.png" null: 2>"$out/paused-diff.txt" ||
    fail "the paused picture changed within a second ($(cat "$out/paused-diff.txt") pixels)"
paused=$(shot)
awk -v p="$(bright "$paused")" -v r="$(bright "$running")" 'BEGIN { exit !(p < r * 0.8) }' ||
    fail "the paused frame is not darkened ($(bright "$paused") against $(bright "$running"))"
xdotool key p
moved() { e2e_screenshot "$out/resumed.png"; ! compare -metric AE "$out/paused-b.png" "$out/resumed.png" null: 2>/dev/null; }
e2e_wait_for 30 moved || fail "after the second press of P the picture stays frozen"
alive "resuming"
echo "e2e comforts: P froze the picture for a second, darkened, and P again resumed it"

end_game space
[ "$(shots_fired space)" -ge 1 ] || fail "Space bound to fire did not fire (no shot in the replay)"
grep -q "warning" "$out/stderr.txt" && fail "warnings about the settings file: $(grep warning "$out/stderr.txt")"
echo "e2e comforts: fire bound to Space fires ($(shots_fired space) shots in the replay)"

e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back after Escape"
wmctrl -c "Vexmire - Early Preview" || fail "wmctrl could not ask the launcher to close"
e2e_wait_exit $game 60 || { kill $game; fail "closing the launcher did not end the program"; }
wait $game
code=$?
[ $code -eq 0 ] || fail "exit code $code after closing the launcher"
echo "e2e comforts: ok"
