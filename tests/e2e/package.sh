#!/usr/bin/env bash
# End-to-end: the Debian package. Builds it from the release build, checks its control fields and
# file list, runs lintian, unpacks it into an empty root with dpkg-deb -x and starts that game from
# an empty folder under Xvfb: the launcher, Start, Escape, closing it with exit code 0.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/package
rm -rf "$out" && mkdir -p "$out/root" "$out/empty"
trap e2e_cleanup EXIT
fail() { echo "e2e package: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }

[ -f "$data/VXDATA.GWP" ] || e2e_skip package "$data/VXDATA.GWP does not exist yet"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$build/vexmire_${version}_${arch}.deb
rm -f "$deb"
(cd "$build" && cpack -G DEB) >"$out/cpack.txt" 2>&1 || { cat "$out/cpack.txt"; fail "cpack failed"; }
[ -f "$deb" ] || fail "cpack did not write $(basename "$deb")"

# Control fields; the libraries come from the binaries.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vexmire ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the build's is $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
for lib in libc6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libpng16-16; do
    field Depends | grep -q "\b$lib\b" || fail "Depends lacks $lib: $(field Depends)"
done

# The file list: everything a player and a modder needs, and nothing outside /usr.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$out/files.txt"
for f in /usr/games/vexmire /usr/share/games/vexmire/VXDATA.GWP \
         /usr/games/vxpack /usr/games/vxmap /usr/games/vxgfx /usr/games/vxplay /usr/games/vxdata \
         /usr/share/games/vexmire/sources/level.txt \
         /usr/share/applications/io.github.vexmire.Vexmire.desktop \
         /usr/share/metainfo/io.github.vexmire.Vexmire.metainfo.xml \
         /usr/share/icons/hicolor/48x48/apps/vexmire.png /usr/share/icons/hicolor/256x256/apps/vexmire.png \
         /usr/share/man/man6/vexmire.6.gz /usr/share/man/man6/vexmire-tools.6.gz /usr/share/man/man6/vxplay.6.gz \
         /usr/share/doc/vexmire/copyright /usr/share/doc/vexmire/changelog.gz /usr/share/doc/vexmire/README.md; do
    grep -qx "$f" "$out/files.txt" || fail "the package lacks $f"
done
outside=$(grep -v '^/usr/' "$out/files.txt" | grep -vx '/')
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
grep -q '/vxembed$' "$out/files.txt" && fail "the package holds vxembed, a build-only tool"
# A package of the games section keeps its programs in /usr/games, their pages in section 6.
grep -Eq '^/usr/s?bin/.' "$out/files.txt" && fail "programs outside /usr/games: $(grep -E '^/usr/s?bin/.' "$out/files.txt")"
grep -q '^/usr/share/man/man1/.' "$out/files.txt" && fail "pages outside section 6: $(grep '^/usr/share/man/man1/.' "$out/files.txt")"
# One pack, in the data folder: the game must find it from its own folder, not beside itself.
packs=$(grep -c '/VXDATA.GWP$' "$out/files.txt")
[ "$packs" -eq 1 ] || fail "the package holds $packs packs: $(grep '/VXDATA.GWP$' "$out/files.txt")"

# lintian: no error and no warning; with --pedantic, every binary built with the hardening flags
# (fortified calls, bind now) and stripped of the compilers' notes. What it still notes: the game's
# own disclaimer, spelt as the game always showed it, and the data set's sources, which are vxdata's
# input rather than documentation.
lintian --pedantic --display-info "$deb" >"$out/lintian.txt" 2>&1
unexpected=$(grep -E '^[EW]:' "$out/lintian.txt")
[ -z "$unexpected" ] || fail "lintian: $unexpected"
hardening=$(grep -E 'hardening-|binary-has-unneeded-section' "$out/lintian.txt")
[ -z "$hardening" ] || fail "lintian --pedantic: $hardening"
# And seen in the binaries themselves: full RELRO and fortified calls in each.
for program in vexmire vxpack vxmap vxgfx vxplay vxdata; do
    bin=$build/$program
    readelf -d "$bin" | grep -q 'BIND_NOW\|FLAGS.*NOW' || fail "$program is not linked with -z now"
    readelf -l "$bin" | grep -q 'GNU_RELRO' || fail "$program has no RELRO segment"
    nm -D "$bin" | grep -q '__[a-z_]*_chk@' || fail "$program calls no fortified function"
done
echo "e2e package: $(basename "$deb") ok: control fields, $(wc -l <"$out/files.txt") paths, lintian --pedantic clean, hardened"

# Unpacked anywhere, the game and the tools find the installed pack from their own folder.
dpkg-deb -x "$deb" "$out/root" || fail "dpkg-deb -x failed"
for page in man6/vexmire.6.gz man6/vxpack.6.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$out/root/usr/share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns on the installed $page: $warnings"
done
(cd "$out/empty" && "$out/root/usr/games/vxplay" --data . --ticks 50 --trace "$out/trace.txt") >/dev/null 2>&1 ||
    fail "the unpacked vxplay cannot play the unpacked pack"
# Without --data, from any folder: the installed pack, as the game finds it.
cp "$root/tests/golden/walk.vxr" "$out/walk.vxr"
(cd "$out/empty" && "$out/root/usr/games/vxplay" --replay ../walk.vxr --verify) >/dev/null 2>"$out/stderr.txt" ||
    fail "the unpacked vxplay --replay does not verify a kept replay from an empty folder"
rm -f "$out/walk.vxr"

e2e_start_x
(cd "$out/empty" && exec "$out/root/usr/games/vexmire") >"$out/stdout.txt" 2>"$out/stderr.txt" &
game=$!
alive() { kill -0 $game 2>/dev/null || fail "the program ended unexpectedly during: $1"; }
launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
e2e_wait_drawn "$launcher" || fail "the launcher showed no picture"
e2e_click_launcher "$launcher" 166 155
view=$(e2e_wait_window "VX Game Window" 60) || fail "Start did not open the game window"
# The game's picture: the 640 x 480 view in the middle of the screen, many colours.
view_drawn() {
    e2e_screenshot "$out/game.png"
    convert "$out/game.png" -crop 640x480+192+144 +repage "$out/view.png"
    colours=$(convert "$out/view.png" -format %k info:)
    [ "$colours" -ge 16 ]
}
e2e_wait_for 60 view_drawn || fail "the game view has only $colours colours"
alive "the game"
xdotool key Escape
e2e_wait_gone "VX Game Window" 60 || fail "Escape did not close the game window"
e2e_wait_window "Vexmire - Early Preview" 60 >/dev/null || fail "the launcher is not back after Escape"
alive "Escape"
wmctrl -c "Vexmire - Early Preview" || fail "wmctrl could not ask the launcher to close"
e2e_wait_exit $game 60
kill -0 $game 2>/dev/null && { kill $game; fail "closing the launcher did not end the program"; }
wait $game
code=$?
[ $code -eq 0 ] || fail "exit code $code after closing the launcher"
[ -z "$(ls -A "$out/empty")" ] || fail "the game left files in its working folder: $(ls -A "$out/empty")"
echo "e2e package: ok (unpacked game started from an empty folder, played $colours colours, exit code 0)"
