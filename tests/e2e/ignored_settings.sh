#!/usr/bin/env bash
# End-to-end: lines of the settings file that were ignored are told to the player, not only on the
# terminal: the launcher says how many in a line of its own, and the Information box lists them with
# their numbers and faults; a file without such lines leaves the launcher as it always was. The
# words are read off the screen.
set -u
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/ignored_settings
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e ignored_settings: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
e2e_write_warp_fixture "$out/run"   # the launcher is all this needs
ini=$XDG_CONFIG_HOME/vexmire/vexmire.ini
mkdir -p "$(dirname "$ini")"
E2E_WM=openbox e2e_start_x

# Starts the program and waits for its launcher's logo: sets game and launcher.
start() {
    (cd "$out/run" && exec "$build/vexmire" --window) >"$out/stdout.txt" 2>"$out/stderr.txt" &
    game=$!
    launcher=$(e2e_wait_window "Vexmire - Early Preview" 60) || fail "the launcher did not appear"
    e2e_wait_drawn "$launcher" || fail "the launcher showed no picture"
}
stop() {
    wmctrl -c "Vexmire - Early Preview"
    e2e_wait_exit $game 60 || { kill $game; fail "the launcher did not close"; }
    wait $game
}
seen=
# The words of window $1 hold every one of the patterns after it (OCR may misread a letter or two).
says() {
    local id=$1 p
    shift
    seen=$(e2e_window_text "$id" | tr '\n' ' ')
    for p in "$@"; do grep -qiE "$p" <<<"$seen" || return 1; done
}

# Two bad lines (3: a scale out of range; 5: no '=') among good ones.
printf '[video]\nfullscreen = off\nscale = 9\n[audio]\nloud\nvolume = 80\n' >"$ini"
start
grep -q "vexmire.ini:3: video.scale" "$out/stderr.txt" || fail "the terminal was not told of line 3"
e2e_screenshot "$out/launcher.png"
e2e_wait_for 30 says "$launcher" "2 lines of vexmire.ini" "were ignored" "Information shows which" ||
    fail "the launcher does not say that 2 lines were ignored (read on it: $seen)"
e2e_screenshot "$out/launcher.png"
echo "e2e ignored_settings: the launcher says: $seen"
e2e_click_launcher "$launcher" 166 185
box=$(e2e_wait_window "Vexmire Preview" 60) || fail "the Information box did not appear"
e2e_wait_for 30 says "$box" "line 3: video.scale" "line 5: not a" ||
    fail "the Information box does not list lines 3 and 5 (read on it: $seen)"
e2e_screenshot "$out/information.png"
echo "e2e ignored_settings: the Information box lists: $(grep -oiE "line [0-9]+: [^:]*" <<<"$seen" | tr '\n' ';')"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || wmctrl -c "Vexmire Preview"
e2e_wait_gone "Vexmire Preview" 30 || fail "Return did not close the Information box"
stop

# Every line read as written: the launcher has no such line.
printf '[video]\nfullscreen = off\nscale = 2\n' >"$ini"
start
e2e_wait_for 30 says "$launcher" "Information" "Options" || fail "the launcher's buttons cannot be read (read on it: $seen)"
grep -qi "ignored" <<<"$seen" && fail "the launcher tells of ignored lines in a good file (read on it: $seen)"
stop
echo "e2e ignored_settings: ok"
