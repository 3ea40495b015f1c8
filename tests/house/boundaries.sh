#!/usr/bin/env bash
# scripts/check-boundaries.sh catches each kind of break it is there for: on a copy of src/ and
# tools/ it passes, then fails on each fault planted alone, naming the file.
# usage: tests/house/boundaries.sh [ROOT]
set -u
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/src" "$root/tools" "$work/"
status=0
fail() { echo "FAIL: $*"; status=1; }
check() { bash "$root/scripts/check-boundaries.sh" "$work" >"$work/out.txt" 2>&1; }
check || fail "the tree as it is breaks the rules: $(cat "$work/out.txt")"

# FILE | LINE planted at its end | what the report says. A "~" in a line is taken out before it is
# planted, so that no check of this tree takes the table itself for the fault.
while IFS='|' read -r file planted says; do
  [ -n "$file" ] || continue
  planted=${planted//\~/}
  cp "$work/$file" "$work/kept"
  printf '%s\n' "$planted" >>"$work/$file"
  if check; then fail "$file with '$planted' passed"
  elif ! grep -q "$file" "$work/out.txt" || ! grep -qF "$says" "$work/out.txt"; then
    fail "$file with '$planted': the report does not say '$says' of it: $(cat "$work/out.txt")"
  fi
  cp "$work/kept" "$work/$file"
done <<'CASES'
src/map/level_map.cpp|#include "game/game_state.h"|against the layer table
src/res/replay_file.cpp|#include "render/font.h"|against the layer table
src/device/input.cpp|#include "res/resource_file.h"|against the layer table
src/game/player.cpp|#include "app/settings/settings.h"|against the layer table
src/platform/video.cpp|#include "game/game_state.h"|against the layer table
src/platform/sdl/clock.cpp|#include "platform/null/null_platform.h"|another backend's
src/app/launcher/shell.cpp|#include <windows.h>|system headers outside
src/platform/posix/system.cpp|#include <windows.h>|system headers outside
src/res/resource_file.cpp|#include <sys/stat.h>|system headers outside
tools/vxmap/main.cpp|#include <unistd.h>|system headers outside
src/platform/video.cpp|#include <X11/Xlib.h>|system headers outside
src/app/launcher/shell.cpp|#include <~SDL.h>|SDL included outside
src/game/player.cpp|extern int stepsTaken;|extern in a source file
tools/vxpack/main.cpp|extern "C" int helper();|extern in a source file
CASES
[ $status -eq 0 ] && echo "ok: every planted break is caught"
exit $status
