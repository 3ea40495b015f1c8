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
for f in vexmire.exe vxplay.exe vxpack.exe vxmap.exe vxgfx.exe vxdata.exe VXDATA.GWP README.txt LICENSE.txt SDL2.dll \
         SDL2_mixer.dll libpng16.dll zlib1.dll licenses/libsdl2.txt licenses/dejavu-fonts.txt sources/level.txt; do
    [ -e "$game_dir/$f" ] || fail "the zip lacks $f"
done
# No console window: the executable is a GUI one (subsystem 2 in its PE optional header).
pe=$(od -An -tu4 -j 60 -N 4 "$game_dir/vexmire.exe" | tr -d ' ')
subsystem=$(od -An -tu2 -j $((pe + 92)) -N 2 "$game_dir/vexmire.exe" | tr -d ' ')
[ "$subsystem" = 2 ] || fail "vexmire.exe is not a windowed program (subsystem $subsystem)"
echo "e2e windows: the zip unpacked into '$place' with the game, the tools and their DLLs"

# shellcheck source=play_copy.sh
source "$root/tests/windows/play_copy.sh"
play_copy "$game_dir" zip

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


# Without its pack the game says where it looked, each folder as Windows writes it, and what a
# Windows player can do about it.
nodata="$place/Ohne Daten"
mkdir -p "$nodata" && cp "$game_dir"/*.exe "$game_dir"/*.dll "$nodata/"
(cd "$(wine_user_folder .)" && DISPLAY= exec wine "$nodata/vexmire.exe") >"$out/no-data.txt" 2>&1
for said in "beside the program ($(winepath -w "$nodata"))" "unzip the game again, or install it again"; do
    grep -qF "$said" "$out/no-data.txt" || fail "without its pack the game does not say: $said: $(cat "$out/no-data.txt")"
done
! grep -q "make run" "$out/no-data.txt" || fail "a Windows player is told to make run: $(cat "$out/no-data.txt")"
echo "e2e windows: without its pack, the game names its folder as Windows does and says to unzip or install again"
echo "e2e windows: ok"
