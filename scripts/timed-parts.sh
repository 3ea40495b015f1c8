#!/usr/bin/env bash
# make test's parts, each started as soon as the parts it needs have passed, so that parts which do
# not need each other run side by side: scripts/timed-parts.sh MAKE PART[:NEED,NEED...]...
# Each part is `MAKE VX_PART_ONLY=1 PART` (the Makefile then leaves its prerequisites to this
# script); its lines come out as they are printed, after its name. At the end every part is listed
# with when it started, how long it took and how it ended. A failed part's dependents do not run;
# the parts that do not need it go on. The exit code is the first failure's.
set -u
make=$1; shift
# Job control: every part in a process group of its own, with SIGINT as the shell got it at the
# terminal (a shell without it starts background commands with SIGINT ignored).
set -m

parts=()
declare -A needs=() state=() pid_of=() started=() took=()
width=0
for arg in "$@"; do
  part=${arg%%:*}
  parts+=("$part")
  needs[$part]=""
  [ "$arg" = "$part" ] || needs[$part]=${arg#*:}
  state[$part]=waiting
  [ ${#part} -le $width ] || width=${#part}
done
for part in "${parts[@]}"; do
  for need in ${needs[$part]//,/ }; do
    [ -n "${state[$need]+set}" ] || { echo "timed-parts: $part needs $need, which is not a part" >&2; exit 2; }
  done
done

codes=$(mktemp -d)
stop_all() {
  exec 2>/dev/null   # (job control would report each part it stops)
  for part in "${!pid_of[@]}"; do kill -TERM -- "-${pid_of[$part]}" 2>/dev/null; done
  wait
  rm -rf "$codes"
  exit 130
}
trap stop_all INT TERM
trap 'rm -rf "$codes"' EXIT

begin=$SECONDS
status=0
start() {   # PART: runs it in the background, its lines after its name
  local part=$1 label
  label=$(printf "%-${width}s |" "$part")
  echo "make test: $part from $(date -u +%T)"
  (
    set -o pipefail
    $make --no-print-directory VX_PART_ONLY=1 "$part" 2>&1 | sed -u "s/^/$label /"
    echo $? >"$codes/$part"
  ) &
  pid_of[$part]=$!
  started[$part]=$SECONDS
  state[$part]=running
}
finish() {   # PART: collects a part that has ended
  local part=$1 code
  wait "${pid_of[$part]}" 2>/dev/null
  code=$(cat "$codes/$part" 2>/dev/null || echo 1)
  unset "pid_of[$part]"
  took[$part]=$((SECONDS - started[$part]))
  if [ "$code" -eq 0 ]; then
    state[$part]=passed
  else
    state[$part]=FAILED
    [ $status -ne 0 ] || status=$code
  fi
  echo "make test: $part ${state[$part],,} after ${took[$part]} s"
}
ready() {   # PART: 0 when it can start, 1 when it must wait, 2 when it never will
  local need
  for need in ${needs[$1]//,/ }; do
    case ${state[$need]} in
      passed) ;;
      FAILED|"not run") return 2 ;;
      *) return 1 ;;
    esac
  done
  return 0
}

while :; do
  for part in "${parts[@]}"; do
    [ "${state[$part]}" = waiting ] || continue
    ready "$part"
    case $? in
      0) start "$part" ;;
      1) ;;
      2) state[$part]="not run"; echo "make test: $part not run: a part it needs failed" ;;
    esac
  done
  [ ${#pid_of[@]} -gt 0 ] || break
  sleep 1
  for part in "${!pid_of[@]}"; do
    [ -e "$codes/$part" ] || ! kill -0 "${pid_of[$part]}" 2>/dev/null || continue
    finish "$part"
  done
done

# A part still waiting has needs that can never be met (they wait on each other): the run fails.
for part in "${parts[@]}"; do
  [ "${state[$part]}" != waiting ] || { state[$part]="not run"; [ $status -ne 0 ] || status=1; }
done
echo "make test: the parts (started after the run began, took, ended):"
for part in "${parts[@]}"; do
  case ${state[$part]} in
    passed|FAILED) printf "  %-${width}s  from %4d s  %5d s  %s\n" "$part" \
                     $((started[$part] - begin)) "${took[$part]}" "${state[$part]}" ;;
    *) printf "  %-${width}s  %s\n" "$part" "${state[$part]}" ;;
  esac
done
printf '  %d s in all\n' $((SECONDS - begin))
exit $status
