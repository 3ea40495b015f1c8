#!/usr/bin/env bash
# The map of the code names real files: every `path` in docs/architecture.md (and the README) that
# starts at a top-level folder of the project must exist, so a move cannot leave the map behind.
set -u
root=${1:-.}
cd "$root" || exit 2
status=0
for doc in docs/architecture.md README.md; do
    for path in $(grep -o '`[^` ]*`' "$doc" | tr -d '`' | grep -E '^(src|tests|tools|bench|fuzz|scripts|cmake|data|docs|packaging)/' |
                  grep -v '[*<>]' | sort -u); do
        [ -e "$path" ] || { echo "$doc names $path, which does not exist"; status=1; }
    done
done
exit $status
