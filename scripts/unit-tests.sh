#!/usr/bin/env bash
# A build's unit tests through CTest: scripts/unit-tests.sh BUILD [JOBS]. A test that skips has
# checked nothing, so a skip fails the run, unless VX_ALLOW_SKIP=1 (a quick run by hand; make test
# sets it to 0, whatever the environment says).
set -uo pipefail
build=$1; jobs=${2:-$(nproc)}
log=$build/unit-tests.txt
(cd "$build" && ctest --output-on-failure -j "$jobs") 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
skipped=$(grep -E '^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled)\)$' "$log" || true)
if [ -n "$skipped" ]; then
  if [ "${VX_ALLOW_SKIP:-0}" = 1 ]; then
    echo "unit: skipped (VX_ALLOW_SKIP=1):"
    echo "$skipped"
  else
    echo "unit: FAIL: these tests skipped, and a skipped test has checked nothing (VX_ALLOW_SKIP=1 lets a run by hand skip):"
    echo "$skipped"
    status=1
  fi
fi
exit "$status"
