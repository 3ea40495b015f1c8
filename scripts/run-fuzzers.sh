#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time on its seed corpus; a crash, leak or UB report fails.
set -euo pipefail
build=$1; seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for f in "$build"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f"); name=${name#fuzz_}
  corpus=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$corpus/"
  echo "fuzz: $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -print_final_stats=1 -detect_leaks=1 \
       -artifact_prefix="$build/$name-" "$corpus" > "$build/$name.log" 2>&1 &
  pid=$!
  # A line every 10 s, so that a long run never looks stuck: the executions libFuzzer last reported.
  elapsed=0
  while kill -0 $pid 2>/dev/null; do
    sleep 1
    elapsed=$((elapsed + 1))
    if [ $((elapsed % 10)) -eq 0 ] && kill -0 $pid 2>/dev/null; then
      runs=$(grep -aoE '^#[0-9]+' "$build/$name.log" | tail -n 1 | tr -d '#')
      echo "fuzz: $name ${elapsed}s of ${seconds}s, ${runs:-0} executions so far"
    fi
  done
  if ! wait $pid; then
    echo "fuzz: $name FAILED"; tail -n 40 "$build/$name.log"; status=1
  else
    grep -E 'stat::number_of_executed_units' "$build/$name.log" || true
  fi
  rm -rf "$corpus"
done
exit $status
