#!/usr/bin/env bash
# The end-to-end run while stress-ng keeps every core busy, as on a loaded shared machine or
# builder: scripts/e2e-stress.sh BUILD DATA. The load is stopped again however the run ends.
set -u
command -v stress-ng >/dev/null ||
    { echo "e2e-stress: stress-ng is not installed (scripts/deps.sh test installs it)"; exit 1; }
cores=$(nproc)
# SIGTERM to stress-ng ends its workers with it; the timeout is a backstop for a run killed too
# hard to clean up.
stress-ng --cpu "$cores" --timeout 3h --quiet &
load=$!
stop_load() {
    kill -TERM "$load" 2>/dev/null
    wait "$load" 2>/dev/null
}
trap stop_load EXIT
trap 'exit 130' INT TERM
echo "e2e-stress: stress-ng --cpu $cores keeps every core busy"
"$(dirname "$0")/e2e.sh" "$@"
