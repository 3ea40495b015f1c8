#!/usr/bin/env bash
# End-to-end: runs every tests/e2e/*.sh against the built game and data set.
set -euo pipefail
build=$1; data=$2
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for t in "$root"/tests/e2e/*.sh; do
  [ -e "$t" ] || continue
  echo "e2e: $(basename "$t")"
  if ! bash "$t" "$root/$build" "$root/$data"; then echo "e2e: $(basename "$t") FAILED"; status=1; fi
done
exit $status
