#!/usr/bin/env bash
# The Windows build's checks under Wine: the unit tests (headless, as on Linux) with the golden
# traces and the kept replays through vxplay.exe, then the game itself in Xvfb, from the zip and from
# the installer:
# scripts/windows-test.sh BUILD DATA NATIVE (build/windows, build/data, build/release: the native
# build whose vxplay checks the replay the Windows game saves)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${1:-build/windows}
data=$root/${2:-build/data}
native=$root/${3:-build/release}
jobs=${JOBS:-6}
# shellcheck source=scripts/wine.sh
. "$root/scripts/wine.sh"
trap wine_stop EXIT

wine_start
start=$SECONDS
(cd "$build" && ctest -j "$jobs" --output-on-failure)
echo "windows-test: unit tests under Wine in $((SECONDS - start)) s"
wine_stop
start=$SECONDS
bash "$root/tests/windows/e2e.sh" "$build" "$data" "$native"
echo "windows-test: e2e under Wine in $((SECONDS - start)) s"
start=$SECONDS
bash "$root/tests/windows/installer.sh" "$build" "$data" "$native"
echo "windows-test: the installer's e2e under Wine in $((SECONDS - start)) s"
