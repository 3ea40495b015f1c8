# Sourced by the end-to-end scripts. A test that cannot run (part of) itself has checked nothing:
# it fails, unless the run asked to skip such tests with VX_ALLOW_SKIP=1 (a quick run by hand before
# the data set is built; make test sets it to 0, whatever the environment says).
# e2e_skip NAME WHY [--go-on]: when allowed, says SKIPPED and ends the script with 0 (--go-on: the
# script goes on with its other parts); else says FAIL and ends it with 1.
e2e_skip() {
  if [ "${VX_ALLOW_SKIP:-0}" = 1 ]; then
    echo "e2e $1: SKIPPED (VX_ALLOW_SKIP=1): $2"
    [ "${3:-}" = --go-on ] && return 0
    exit 0
  fi
  echo "e2e $1: FAIL: $2; a skipped test has checked nothing (VX_ALLOW_SKIP=1 lets a run by hand skip it)"
  exit 1
}
