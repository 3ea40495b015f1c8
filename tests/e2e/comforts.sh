#!/usr/bin/env bash
# End-to-end: the command line (--help, --version, a bad option), the settings file written on the
# first start, a windowed game, a fire key bound to Space that fires, the pause key freezing the
# picture and resuming it, and F12 writing a 640 x 480 PNG with its 256-colour palette.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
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

[ -f "$data/VXDATA.GWP" ] || { echo "e2e comforts: SKIPPED the game part: $data/VXDATA.GWP does not exist yet"; exit 0; }
cp "$data/VXDATA.GWP" "$out/run/"
sed -i '0,/^fire = .*/s//fire = Space/' "$ini"   # the first fire line is [keys]'s
export XDG_PICTURES_DIR=$out/pictures
shots=$XDG_PICTURES_DIR/vexmire

e2e_start_x
(cd "$out/run" && exec "$game_bin" --window) >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
alive() { kill -0 $game 2>/dev/null || fail "the program ended unexpectedly during: $1"; }
launcher=$(e2e_wait_window "Vexmire - Early Preview" 15) || fail "the launcher did not appear"
sleep 1
e2e_click_launcher "$launcher" 166 155
window=$(e2e_wait_window "VX Game Window" 10) || fail "Start did not open the game window"
sleep 2
alive "the start of the game"
xprop -id "$window" _NET_WM_STATE | grep -q FULLSCREEN && fail "--window gave a full-screen game window"
echo "e2e comforts: --window opened the game in a window"
# Alt+Enter asks the window manager for full screen and back.
xdotool key alt+Return
sleep 1
xprop -id "$window" _NET_WM_STATE | grep -q FULLSCREEN || fail "Alt+Enter did not make the game window full screen"
xdotool key alt+Return
sleep 1
xprop -id "$window" _NET_WM_STATE | grep -q FULLSCREEN && fail "a second Alt+Enter did not leave full screen"
echo "e2e comforts: Alt+Enter went full screen and back"

# F12 writes the exact frame; the newest file is the shot just taken.
shot() {
    local before after i
    before=$(ls "$shots" 2>/dev/null | wc -l)
    xdotool key F12
    for i in $(seq 30); do
        after=$(ls "$shots" 2>/dev/null | wc -l)
        [ "$after" -gt "$before" ] && break
        sleep 0.1
    done
    [ "$after" -gt "$before" ] || fail "F12 wrote no screenshot into $shots"
    ls -t "$shots"/*.png | head -1
}
ammo() { convert "$1" -crop 120x22+16+427 +repage txt:- | md5sum; }

# A screenshot whose ammunition stands: two shots 0.3 s apart agree on it, so that neither a weapon
# switch still on its way nor a blob passing behind the text counts as a change.
steady_shot() {
    local last next i
    last=$(shot)
    for i in $(seq 10); do
        sleep 0.3
        next=$(shot)
        [ "$(ammo "$last")" = "$(ammo "$next")" ] && break
        last=$next
    done
    echo "$next"
}

xdotool key shift   # the second weapon: its ammunition does not grow back
sleep 0.5
first=$(steady_shot)
xdotool keydown Control sleep 0.3 keyup Control
sleep 0.3
ctrl=$(steady_shot)
[ "$(ammo "$first")" = "$(ammo "$ctrl")" ] || fail "Ctrl still fires with fire bound to Space"
# A press the game misses (a machine so loaded that no tick runs while the key is down) is tried again.
for i in $(seq 5); do
    xdotool keydown space sleep 0.3 keyup space
    sleep 0.3
    space=$(steady_shot)
    [ "$(ammo "$ctrl")" != "$(ammo "$space")" ] && break
done
[ "$(ammo "$ctrl")" != "$(ammo "$space")" ] || fail "Space bound to fire did not fire (the ammunition did not change)"
grep -q "warning" "$out/stderr.txt" && fail "warnings about the settings file: $(grep warning "$out/stderr.txt")"
echo "e2e comforts: fire bound to Space fires, Ctrl no longer does"

# The PNG: 640 x 480, 8-bit indexed, a palette of 256 entries (768 bytes right after the header).
[ "$(identify -format '%w x %h' "$space")" = "640 x 480" ] || fail "the screenshot is $(identify -format '%w x %h' "$space")"
depth_type=$(od -A n -t x1 -j 24 -N 2 "$space" | tr -d ' \n')
[ "$depth_type" = "0803" ] || fail "the screenshot is not 8-bit indexed (bit depth and colour type $depth_type)"
plte=$(od -A n -t x1 -j 33 -N 8 "$space" | tr -d ' \n')
[ "$plte" = "00000300504c5445" ] || fail "the screenshot's palette is not 256 entries (PLTE header $plte)"
grep -q "screenshot saved to $shots/" "$out/stdout.txt" || fail "no line on stdout says where the screenshot went"
echo "e2e comforts: F12 wrote $(basename "$space"): 640 x 480 with 256 palette entries"

xdotool key p
sleep 0.7
alive "pause"
e2e_screenshot "$out/paused-a.png"
sleep 1
e2e_screenshot "$out/paused-b.png"
compare -metric AE "$out/paused-a.png" "$out/paused-b.png" null: 2>"$out/paused-diff.txt" ||
    fail "the paused picture changed within a second ($(cat "$out/paused-diff.txt") pixels)"
paused=$(shot)
# Darkened: the paused frame is darker than the running one before it.
bright() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }
awk -v p="$(bright "$paused")" -v r="$(bright "$space")" 'BEGIN { exit !(p < r * 0.8) }' ||
    fail "the paused frame is not darkened ($(bright "$paused") against $(bright "$space"))"
xdotool key p
sleep 1
e2e_screenshot "$out/resumed.png"
compare -metric AE "$out/paused-b.png" "$out/resumed.png" null: 2>/dev/null &&
    fail "after the second press of P the picture stays frozen"
alive "resuming"
echo "e2e comforts: P froze the picture for a second, darkened, and P again resumed it"

xdotool key Escape
e2e_wait_gone "VX Game Window" 10 || fail "Escape did not close the game window"
wmctrl -c "Vexmire - Early Preview" || fail "wmctrl could not ask the launcher to close"
for i in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill -0 $game 2>/dev/null && { kill $game; fail "closing the launcher did not end the program"; }
wait $game
code=$?
[ $code -eq 0 ] || fail "exit code $code after closing the launcher"
echo "e2e comforts: ok"
