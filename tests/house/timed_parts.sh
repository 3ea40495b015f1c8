#!/usr/bin/env bash
# make test's scheduler (scripts/timed-parts.sh) against a make of our own whose parts note when
# they start and end: parts that do not need each other run side by side, a part starts only after
# what it needs has passed, a failure stops its dependents (and only them) and is the exit code, a
# part that cannot run (a loop of needs) fails the run instead of passing it unseen, and stopping
# the scheduler stops the parts.
# usage: tests/house/timed_parts.sh SOURCE_DIR
set -u
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "timed_parts: $*"; failures=$((failures + 1)); }

# The fake make: `make --no-print-directory VX_PART_ONLY=1 PART`; a part named fail* exits 3,
# slow* waits for the file "$work/go" (written by another part), every part logs its start and end.
cat >"$work/make" <<EOF
#!/usr/bin/env bash
part=\${@: -1}
[ "\$2" = VX_PART_ONLY=1 ] || { echo "not run alone: \$*"; exit 9; }
echo "start \$part" >>"$work/events"
case \$part in
  slow*) for _ in \$(seq 100); do [ -e "$work/go" ] && break; sleep 0.1; done
         [ -e "$work/go" ] || { echo "no go"; exit 4; } ;;
  go*) touch "$work/go" ;;
esac
echo "a line of \$part"
echo "end \$part" >>"$work/events"
case \$part in fail*) exit 3 ;; esac
exit 0
EOF
chmod +x "$work/make"

run() {   # PARTS...: runs the scheduler, leaves its output in $work/out and its code in $code
  rm -f "$work/events" "$work/go"
  "$root/scripts/timed-parts.sh" "$work/make" "$@" >"$work/out" 2>&1
  code=$?
}
before() {   # A B: A's line came before B's in the events
  local a b
  a=$(grep -nx "$1" "$work/events" | cut -d: -f1)
  b=$(grep -nx "$2" "$work/events" | cut -d: -f1)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ]
}

# Side by side: slow waits for go, which needs nothing else, so a run one part at a time would
# see slow give up; last needs both.
run first slow:first go:first last:slow,go
[ $code -eq 0 ] || fail "side by side: exit $code"; grep -q "^slow *| no go" "$work/out" && fail "slow did not run beside go"
before "end first" "start slow" || fail "slow started before first ended"
before "end slow" "start last" && before "end go" "start last" || fail "last started before its needs ended"
grep -q "^go *| a line of go$" "$work/out" || fail "a part's lines do not come after its name"
grep -Eq "^  last +from +[0-9]+ s +[0-9]+ s +passed$" "$work/out" || fail "no time for last: $(cat "$work/out")"

# A failure: its dependents do not run, the parts beside it go on, the run ends with its code.
run first fail1:first after:fail1 other:first
[ $code -eq 3 ] || fail "a failed part: exit $code, not 3"
grep -q "start after" "$work/events" && fail "a part ran after the part it needs failed"
grep -q "end other" "$work/events" || fail "a part that does not need the failed one did not run"
grep -Eq "^  after +not run" "$work/out" || fail "the part left out is not listed as not run"

# Needs that can never be met fail the run; so does a need that is no part at all.
run a:b b:a
[ $code -ne 0 ] || fail "a loop of needs passed"
run a:missing
[ $code -eq 2 ] || fail "a need that is no part: exit $code, not 2"

# Stopped (Ctrl+C reaches make, a TERM the scheduler), it stops the parts running, which are in
# process groups of their own, instead of leaving them behind.
rm -f "$work/events" "$work/go"
"$root/scripts/timed-parts.sh" "$work/make" slow1 slow2 >"$work/out" 2>&1 &
scheduler=$!
for _ in $(seq 100); do [ "$(grep -c '^start' "$work/events" 2>/dev/null)" = 2 ] && break; sleep 0.1; done
kill -TERM $scheduler
wait $scheduler
left=$(pgrep -f "$work/make" || true)
[ -z "$left" ] || { fail "parts still running after the scheduler was stopped: $left"; kill $left; }

[ $failures -eq 0 ] || { cat "$work/out"; exit 1; }
echo "timed_parts: every case holds"
