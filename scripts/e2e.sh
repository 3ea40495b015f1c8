#!/usr/bin/env bash
# End-to-end: runs every tests/e2e/*.sh against the built game and data set, then lists how long
# each took and which failed or skipped. Each script has an X server, a settings folder and an output
# folder of its own, so they run side by side, E2E_JOBS at once (4 by default); each one's output
# is shown whole when it ends. A script that cannot run its test fails, unless VX_ALLOW_SKIP=1 asked
# it to skip (scripts/e2e-skip.sh).
# usage: scripts/e2e.sh BUILD DATA (relative to the checkout)
set -uo pipefail
build=$1; data=$2
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${E2E_JOBS:-4}
# Job control: a script started in the background then keeps SIGINT (a shell without it starts
# background commands with SIGINT ignored, and signals.sh sends the game one).
set -m
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
scripts=()
for t in "$root"/tests/e2e/*.sh; do [ -e "$t" ] && scripts+=("$t"); done
declare -A pid_of=() started=()
# Stopped (Ctrl+C, a TERM), it stops the scripts running, which are in process groups of their own;
# each one's own clean-up then ends its X server and game.
stop_all() {
  exec 2>/dev/null   # (job control would report each script it stops)
  for name in "${!pid_of[@]}"; do kill -TERM -- "-${pid_of[$name]}"; done
  wait
  exit 130
}
trap stop_all INT TERM
status=0
summary=()
finish() {   # NAME: shows an ended script's output and notes its result
  local name=$1 code result=ok
  wait "${pid_of[$name]}"
  code=$?
  unset "pid_of[$name]"
  echo "e2e: $name.sh"
  cat "$logs/$name.txt"
  grep -q "^e2e [a-z_]*: SKIPPED" "$logs/$name.txt" && result=skipped
  if [ "$code" -ne 0 ]; then result=FAILED; status=1; echo "e2e: $name.sh FAILED"; fi
  summary+=("$(printf '%5d s  %-18s %s' $((SECONDS - started[$name])) "$name" "$result")")
}
begin=$SECONDS
next=0
while [ $next -lt ${#scripts[@]} ] || [ ${#pid_of[@]} -gt 0 ]; do
  while [ $next -lt ${#scripts[@]} ] && [ ${#pid_of[@]} -lt "$jobs" ]; do
    t=${scripts[$next]}
    next=$((next + 1))
    name=$(basename "$t" .sh)
    bash "$t" "$root/$build" "$root/$data" >"$logs/$name.txt" 2>&1 &
    pid_of[$name]=$!
    started[$name]=$SECONDS
  done
  sleep 1
  for name in "${!pid_of[@]}"; do
    kill -0 "${pid_of[$name]}" 2>/dev/null || finish "$name"
  done
done
echo "e2e: the scripts' times ($jobs at once, $((SECONDS - begin)) s in all):"
printf '  %s\n' "${summary[@]}"
exit $status
