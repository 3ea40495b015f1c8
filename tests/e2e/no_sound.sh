#!/usr/bin/env bash
# End-to-end: a game started with no sound device says so once, in its own words, and ALSA's own
# error lines (eight or more of them) do not reach the terminal. SDL plays through ALSA here, whose
# configuration names a sound card that is not there, as on a machine without one.
set -u
build=$1; data=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/e2e-skip.sh
source "$root/scripts/e2e-skip.sh"
# shellcheck source=../../scripts/e2e-x11.sh
source "$root/scripts/e2e-x11.sh"
out=$build/e2e/no_sound
rm -rf "$out" && mkdir -p "$out/run"
trap e2e_cleanup EXIT
fail() { echo "e2e no_sound: FAIL: $*"; sed 's/^/  stderr: /' "$out/stderr.txt" 2>/dev/null; exit 1; }
[ -f "$data/VXDATA.GWP" ] || e2e_skip no_sound "$data/VXDATA.GWP does not exist yet"
cp "$data/VXDATA.GWP" "$out/run/"
# The system's own ALSA configuration, with its default card one that no machine has.
printf '</usr/share/alsa/alsa.conf>\ndefaults.pcm.card 99\ndefaults.ctl.card 99\n' >"$out/asound.conf"
export SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=$out/asound.conf

e2e_start_x
e2e_start_program "$build/vexmire" "$out/run" --window
e2e_click_start
kill -TERM $game
e2e_wait_exit $game 60 || { kill -9 $game; fail "SIGTERM did not end the game"; }
wait $game
code=$?
[ $code -eq 0 ] || fail "exit code $code after a silent game"
said=$(grep -c "warning: no sound" "$out/stderr.txt")
[ "$said" -eq 1 ] || fail "the program said $said times that it has no sound (once expected)"
alsa=$(grep -c "^ALSA lib" "$out/stderr.txt")
[ "$alsa" -eq 0 ] || fail "ALSA printed $alsa lines of its own"
echo "e2e no_sound: the game played silent, and said so once: $(grep "no sound" "$out/stderr.txt")"
