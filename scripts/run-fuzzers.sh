#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time on its seed corpus; a crash, leak or UB report fails.
# The targets run side by side, each on a core of its own (each still for the whole time): as many
# at once as FUZZ_JOBS, by default the machine's cores less two, for the rest of the machine.
# usage: scripts/run-fuzzers.sh BUILD [SECONDS]
set -uo pipefail
build=$1; seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
cores=$(nproc 2>/dev/null || echo 2)
jobs=${FUZZ_JOBS:-$((cores > 3 ? cores - 2 : 1))}
targets=()
for f in "$build"/fuzz_*; do [ -x "$f" ] && targets+=("$f"); done
status=0
declare -A pid_of=() started=() corpus_of=()
next=0
start_next() {
  local f=${targets[$next]} name
  next=$((next + 1))
  name=$(basename "$f"); name=${name#fuzz_}
  corpus_of[$name]=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "${corpus_of[$name]}/"
  echo "fuzz: $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -print_final_stats=1 -detect_leaks=1 \
       -artifact_prefix="$build/$name-" "${corpus_of[$name]}" > "$build/$name.log" 2>&1 &
  pid_of[$name]=$!
  started[$name]=$SECONDS
}
finish() {   # NAME: collects a target that has ended
  local name=$1
  if ! wait "${pid_of[$name]}"; then
    echo "fuzz: $name FAILED"; tail -n 40 "$build/$name.log"; status=1
  else
    echo "fuzz: $name done: $(grep -aE 'stat::number_of_executed_units' "$build/$name.log" || echo 'no statistics')"
  fi
  rm -rf "${corpus_of[$name]}"
  unset "pid_of[$name]"
}
begin=$SECONDS
tick=0
while [ $next -lt ${#targets[@]} ] || [ ${#pid_of[@]} -gt 0 ]; do
  while [ $next -lt ${#targets[@]} ] && [ ${#pid_of[@]} -lt "$jobs" ]; do start_next; done
  sleep 1
  tick=$((tick + 1))
  for name in "${!pid_of[@]}"; do
    kill -0 "${pid_of[$name]}" 2>/dev/null || finish "$name"
  done
  # A line every 10 s, so that a long run never looks stuck: the executions libFuzzer last reported.
  if [ $((tick % 10)) -eq 0 ]; then
    for name in $(printf '%s\n' "${!pid_of[@]}" | sort); do
      runs=$(grep -aoE '^#[0-9]+' "$build/$name.log" | tail -n 1 | tr -d '#')
      echo "fuzz: $name $((SECONDS - started[$name]))s of ${seconds}s, ${runs:-0} executions so far"
    done
  fi
done
echo "fuzz: ${#targets[@]} targets, $jobs at a time, in $((SECONDS - begin)) s"
exit $status
