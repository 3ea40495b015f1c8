#!/usr/bin/env bash
# End-to-end for Windows: the zip unpacked into a folder with spaces and letters outside ASCII,
# vexmire.exe run there under Wine in Xvfb: the settings file in the Wine user's AppData, the
# launcher, Start with a damaged pack and its box, Start, F12 into the user's Pictures\Vexmire, Escape
# back to the launcher, the replay the
# game saved in LocalAppData verified by the Linux build's vxplay and by vxplay.exe, the other tools
# on paths with letters outside ASCII, and closing the launcher ending
# the program with exit code 0: tests/windows/e2e.sh BUILD DATA [NATIVE] (build/windows, build/data,
# build/release)
set -u
build=$(cd "$1" && pwd); data=$(cd "$2" && pwd); native=$(cd "${3:-$(dirname "$0")/../../build/release}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
# shellcheck source=../../scripts/wine.sh
source "$root/scripts/wine.sh"
out=$build/e2e/windows
rm -rf "$out" && mkdir -p "$out"
trap 'e2e_cleanup; wine_stop' EXIT
fail() { echo "e2e windows: FAIL: $*"; sed 's/^/  game: /' "$out/game.txt" 2>/dev/null | tail -20; exit 1; }

# openbox keeps the sizes windows ask for: the Windows build does not follow a size the window
# manager imposes, which is asked of the X server on Linux.
E2E_WM=openbox e2e_start_x
# The prefix of its own after the display: Wine's desktop process, which holds the windows of every
# program of the prefix, starts with it. Its user's name has letters outside ASCII, as players' do,
# so the profile's folders (AppData, Pictures) take UTF-8 and wide paths through every call.
wine_start "Jörg Müller"

zip=$(ls "$build"/vexmire-*-windows-x64.zip 2>/dev/null | head -1)
[ -n "$zip" ] || fail "no zip in $build (make windows)"
place="$out/Spiele für Jörg"
mkdir -p "$place" && (cd "$place" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
game_dir=$(ls -d "$place"/vexmire-*-windows-x64)
for f in vexmire.exe vxplay.exe vxpack.exe vxmap.exe vxgfx.exe vxdata.exe VXDATA.GWP README.txt SDL2.dll \
         SDL2_mixer.dll libpng16.dll zlib1.dll licenses/libsdl2.txt sources/level.txt; do
    [ -e "$game_dir/$f" ] || fail "the zip lacks $f"
done
# No console window: the executable is a GUI one (subsystem 2 in its PE optional header).
pe=$(od -An -tu4 -j 60 -N 4 "$game_dir/vexmire.exe" | tr -d ' ')
subsystem=$(od -An -tu2 -j $((pe + 92)) -N 2 "$game_dir/vexmire.exe" | tr -d ' ')
[ "$subsystem" = 2 ] || fail "vexmire.exe is not a windowed program (subsystem $subsystem)"
echo "e2e windows: the zip unpacked into '$place' with the game, the tools and their DLLs"

appdata=$(wine_user_folder AppData/Roaming)/Vexmire
localdata=$(wine_user_folder AppData/Local)/Vexmire
shots=$(wine_user_folder Pictures)/Vexmire
# Run from the user's folder: the pack is found beside the executable, not in the working directory.
run() { (cd "$(wine_user_folder .)" && exec wine "$game_dir/vexmire.exe" "$@"); }

DISPLAY= run --version >"$out/version.txt" 2>&1
version=$(sed -n 's/^project(vexmire VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
grep -q "vexmire $version" "$out/version.txt" || fail "--version said: $(cat "$out/version.txt")"

# Started without a console (as from Explorer), what the program prints reaches the player in a
# message box: a bad option's message, then exit code 2 once the box is closed.
wine start /wait /unix "$game_dir/vexmire.exe" --no-such-option >"$out/no-console.txt" 2>&1 &
started=$!
box=$(e2e_wait_window "Vexmire" 120) || fail "a start without a console showed no message box for a bad option"
e2e_screenshot "$out/no-console-box.png"
grep -q -- "--no-such-option" "$localdata/vexmire.log" ||
    fail "the kept output lacks the bad option's message: $(cat "$localdata/vexmire.log" 2>/dev/null)"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || wmctrl -c "Vexmire"
e2e_wait_exit $started 60 || { kill $started; fail "closing the box did not end the program"; }
wait $started
echo "e2e windows: started without a console, a bad option's message showed in a box"

# A pack whose level is damaged, in the folder the game is started from: Start fails, and the box
# that says why shows (on the thread that owns the launcher: a box on another thread with the
# launcher as its owner waits on it for ever), with words the player can read; Return closes it
# and the program ends with exit code 1.
damaged="$out/damaged pack"
mkdir -p "$damaged" && cp "$game_dir/VXDATA.GWP" "$damaged/"
level=$("$native/vxpack" list "$damaged/VXDATA.GWP" | awk '$1 == "LEVEL01.FMP" { print $2 }')
[ -n "$level" ] || fail "no LEVEL01.FMP in the zip's pack"
head -c 64 /dev/zero | tr '\0' 'X' | dd of="$damaged/VXDATA.GWP" bs=1 seek="$level" conv=notrunc status=none
(cd "$damaged" && exec wine "$game_dir/vexmire.exe" --window) >"$out/damaged.txt" 2>&1 &
game=$!
launcher=$(e2e_wait_window "Vexmire - Early Preview" 120) || fail "the launcher did not appear with a damaged level"
e2e_wait_drawn "$launcher" 120 || fail "the launcher showed no picture with a damaged level"
e2e_click_launcher "$launcher" 166 155
box=$(e2e_wait_window "Vexmire" 120) || fail "no message box after Start with a damaged level"
seen=
# OCR may misread the digits of LEVEL01.FMP.
box_says() { seen=$(e2e_window_text "$box" | tr '\n' ' '); grep -q "could not be started" <<<"$seen" && grep -q "FMP could not be loaded" <<<"$seen"; }
e2e_wait_for 120 box_says || fail "the damaged level's box does not say what failed (read on it: $seen)"
e2e_screenshot "$out/damaged-box.png"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || wmctrl -c "Vexmire"
e2e_wait_exit $game 60 || { kill $game; fail "closing the damaged level's box did not end the program"; }
wait $game
code=$?
[ $code -eq 1 ] || fail "exit code $code after the damaged level's box (1 expected)"
echo "e2e windows: Start with a damaged level showed its box (\"$seen\"), exit code $code"

run --window >"$out/game.txt" 2>&1 &
game=$!
alive() { kill -0 $game 2>/dev/null || fail "the program ended unexpectedly during: $1"; }
launcher=$(e2e_wait_window "Vexmire - Early Preview" 120) || fail "the launcher did not appear"
e2e_wait_drawn "$launcher" 120 || fail "the launcher showed no picture"
[ -f "$appdata/vexmire.ini" ] || fail "no settings file in $appdata"
grep -q '^fire = Left Ctrl, Right Ctrl' "$appdata/vexmire.ini" || fail "the settings file lacks the default fire keys"
echo "e2e windows: the launcher is up; the settings file is $appdata/vexmire.ini"

# The options screen: Sound, the master volume one step down, written into the file at once.
e2e_click_launcher "$launcher" 166 215
options=$(e2e_wait_window "Vexmire Options" 120) || fail "Options showed no options screen"
e2e_wait_drawn "$options" 120 || fail "the options screen showed nothing"
xdotool windowactivate --sync "$options" 2>/dev/null
xdotool key Right Down Left
volume_is() { grep -qE $'^volume = 95\r?$' "$appdata/vexmire.ini"; }
e2e_wait_for 60 volume_is || fail "the volume moved on the options screen is not in the file: $(grep '^volume =' "$appdata/vexmire.ini")"
import -window "$options" "$out/options.png" 2>/dev/null
xdotool key Escape
e2e_wait_gone "Vexmire Options" 60 || fail "Escape did not close the options screen"
alive "the options screen"
echo "e2e windows: the options screen opened from the launcher; its volume step is in the file (volume = 95)"

e2e_click_launcher "$launcher" 166 155
window=$(e2e_wait_window "VX Game Window" 120) || fail "Start did not open the game window"
e2e_wait_drawn "$window" 120 || fail "the game window showed no game"
alive "the start of the game"
echo "e2e windows: Start showed the game"

xdotool key F12
found_shot() { ls "$shots"/vexmire-*.png >/dev/null 2>&1; }
e2e_wait_for 60 found_shot || fail "F12 wrote no screenshot into $shots"
shot=$(ls "$shots"/vexmire-*.png | head -1)
[ "$(identify -format '%w x %h' "$shot")" = "640 x 480" ] || fail "the screenshot is $(identify -format '%w x %h' "$shot")"
[ "$(od -A n -t x1 -j 24 -N 2 "$shot" | tr -d ' \n')" = "0803" ] || fail "the screenshot is not 8-bit indexed"
cp "$shot" "$out/windows-shot.png"
echo "e2e windows: F12 wrote $(basename "$shot") into the Pictures folder, 640 x 480 indexed"

xdotool key Escape
e2e_wait_gone "VX Game Window" 60 || fail "Escape did not close the game window"
e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back after Escape"
found_replay() { ls "$localdata"/replays/*.vxr >/dev/null 2>&1; }
e2e_wait_for 60 found_replay || fail "the game saved no replay in $localdata/replays"
replay=$(ls "$localdata"/replays/*.vxr | head -1)
# What Windows recorded is the same game on Linux, and the frame the Linux build draws at the
# replay's end has the screenshot's palette.
linux=$native
[ -x "$linux/vxplay" ] || fail "no Linux vxplay in $linux to verify the replay with"
[ -f "$data/VXDATA.GWP" ] || fail "no data set in $data for the Linux vxplay"
"$linux/vxplay" --data "$data" --replay "$replay" --verify --frame "$out/linux-end.png" >"$out/verify.txt" 2>&1 ||
    fail "the Linux vxplay refused the replay recorded on Windows: $(cat "$out/verify.txt")"
palette() { od -A n -t x1 -j 41 -N 768 "$1" | tr -d ' \n'; }
[ "$(palette "$shot")" = "$(palette "$out/linux-end.png")" ] ||
    fail "the screenshot's palette is not the one the Linux build draws the game in"
echo "e2e windows: the replay recorded on Windows verifies on Linux"

# The tools take their paths in UTF-8 as the game does: the replay in the user's folder verified
# by vxplay.exe as README.txt says, and every other tool reading and writing beside the game.
win() { winepath -w "$1" 2>/dev/null; }
tool() { (cd "$game_dir" && wine "./$1.exe" "${@:2}") >"$out/tool.txt" 2>&1 || fail "$*: $(cat "$out/tool.txt")"; }
tool vxplay --replay "$(win "$replay")" --verify --frame "$(win "$place/Ende ä.png")"
grep -q "matches this game" "$out/tool.txt" || fail "vxplay.exe --verify said: $(cat "$out/tool.txt")"
[ -s "$place/Ende ä.png" ] || fail "vxplay.exe --frame wrote no picture to a path with letters outside ASCII"
tool vxpack extract "$(win "$game_dir/VXDATA.GWP")" LEVEL01.FMP -o "$(win "$place/Ebene ü.FMP")"
tool vxmap info "$(win "$place/Ebene ü.FMP")"
grep -q "^mapWidth 50" "$out/tool.txt" || fail "vxmap.exe info said: $(cat "$out/tool.txt")"
tool vxpack extract "$(win "$game_dir/VXDATA.GWP")" ROBOT.GFX -o "$(win "$place/Roboter ö.GFX")"
tool vxgfx topng "$(win "$place/Roboter ö.GFX")" --palette "$(win "$place/Ebene ü.FMP")" "$(win "$place/Roboter ö.png")"
[ -s "$place/Roboter ö.png" ] || fail "vxgfx.exe topng wrote no picture"
tool vxpack create "$(win "$place/Paket ß.GWP")" "$(win "$place/Roboter ö.GFX")"
tool vxpack list "$(win "$place/Paket ß.GWP")"
# The stored name is the file's own in UTF-8, listed with its bytes outside printable ASCII escaped.
grep -qF 'Roboter\x20\xC3\xB6.GFX ' "$out/tool.txt" || fail "vxpack.exe list said: $(cat "$out/tool.txt")"
tool vxdata --out "$(win "$place/Daten é")" --data "$(win "$game_dir/sources")"
cmp -s "$place/Daten é/VXDATA.GWP" "$game_dir/VXDATA.GWP" || fail "vxdata.exe made another pack from the zip's sources"
echo "e2e windows: vxplay.exe, vxpack.exe, vxmap.exe, vxgfx.exe and vxdata.exe read and write paths with letters outside ASCII"

wmctrl -c "Vexmire - Early Preview" || fail "wmctrl could not ask the launcher to close"
e2e_wait_exit $game 60 || { kill $game; fail "closing the launcher did not end the program"; }
wait $game
code=$?
[ $code -eq 0 ] || fail "exit code $code after closing the launcher"
echo "e2e windows: ok"
