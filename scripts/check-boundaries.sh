#!/usr/bin/env bash
# House rules a grep can check: SDL is included only by its backend (and by benchmarks, where it is
# the yardstick); platform headers speak our own types; system headers only in the system layer.
set -u
root=${1:-.}
cd "$root" || exit 2
fail=0
hits=$(grep -rnE '#\s*include\s*[<"]SDL' src tools tests fuzz 2>/dev/null | grep -v '^src/platform/sdl/')
if [ -n "$hits" ]; then
  echo "SDL included outside src/platform/sdl/:"; echo "$hits"; fail=1
fi
hits=$(grep -nE '#\s*include\s*[<"]SDL' src/platform/*.h 2>/dev/null)
if [ -n "$hits" ]; then
  echo "platform headers must not include SDL:"; echo "$hits"; fail=1
fi
# What differs by operating system lives in src/platform/<system>/ (posix, windows, web) behind
# src/platform/system.h.
hits=$(grep -rnE '#\s*include\s*<(unistd|fcntl|dirent|pwd|libgen|sys/[a-z_]+)\.h>' src tools 2>/dev/null |
       grep -vE '^src/platform/(posix|windows|web)/')
if [ -n "$hits" ]; then
  echo "system headers included outside the system layer (use src/platform/system.h):"; echo "$hits"; fail=1
fi
exit $fail
