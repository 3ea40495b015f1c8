#!/usr/bin/env bash
# make test's parts one after another, each started with the time of day and listed at the end with
# how long it took; the first part that fails ends the run: scripts/timed-parts.sh MAKE PART...
set -u
make=$1; shift
times=()
status=0
begin=$SECONDS
for part in "$@"; do
  echo "make test: $part from $(date -u +%T)"
  start=$SECONDS
  $make --no-print-directory "$part"
  code=$?
  note=""
  [ $code -eq 0 ] || note="  FAILED"
  times+=("$(printf '%5d s  %s%s' $((SECONDS - start)) "$part" "$note")")
  if [ $code -ne 0 ]; then status=$code; break; fi
done
echo "make test: the parts' times:"
printf '  %s\n' "${times[@]}"
printf '%7d s  in all\n' $((SECONDS - begin))
exit $status
