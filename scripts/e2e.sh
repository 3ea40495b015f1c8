#!/usr/bin/env bash
# End-to-end: runs every tests/e2e/*.sh against the built game and data set, then lists how long
# each took and which failed or skipped. A script that cannot run its test fails, unless
# VX_ALLOW_SKIP=1 asked it to skip (scripts/e2e-skip.sh).
set -uo pipefail
build=$1; data=$2
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
summary=()
for t in "$root"/tests/e2e/*.sh; do
  [ -e "$t" ] || continue
  name=$(basename "$t" .sh)
  log=$(mktemp)
  echo "e2e: $name.sh"
  start=$SECONDS
  bash "$t" "$root/$build" "$root/$data" 2>&1 | tee "$log"
  code=${PIPESTATUS[0]}
  result=ok
  grep -q "^e2e [a-z_]*: SKIPPED" "$log" && result=skipped
  if [ "$code" -ne 0 ]; then result=FAILED; status=1; echo "e2e: $name.sh FAILED"; fi
  summary+=("$(printf '%5d s  %-16s %s' $((SECONDS - start)) "$name" "$result")")
  rm -f "$log"
done
echo "e2e: the scripts' times:"
printf '  %s\n' "${summary[@]}"
exit $status
