#!/usr/bin/env bash
# Installs the Debian packages of one set (run or test, below) that are missing: scripts/deps.sh [run|test].
set -euo pipefail

# The set to install: `run` is what building and playing the game needs (the game and the data
# tool that makes its data set); `test` (the default) is everything: tests, fuzzing, benchmarks,
# the end-to-end run under Xvfb and the Debian package.
set_name=${1:-test}
run_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libpng-dev libfreetype-dev fonts-dejavu-core
  xfonts-base   # X core fonts: SDL draws its message boxes with them
  libx11-dev    # the game window's real size, asked of the X server
  libwayland-dev # on Wayland, frames through shared-memory buffers of our own
  libgl1 libgl1-mesa-dri   # OpenGL through Mesa: the GPU present path
  libegl1 libegl-mesa0     # EGL: SDL's window pictures and the GL path on Wayland
  libxxhash-dev # replays: the data set's fingerprint and the check records' hashes
  libcli11-dev  # the command line
  libasound2-dev # ALSA, to keep its own error printing quiet when there is no sound device
  libpugixml-dev # vxmap: levels as maps of the Tiled editor (TMX)
)
test_packages=(
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth matchbox-window-manager xdotool wmctrl imagemagick x11-utils sox
  openbox       # a stacking window manager that honours sizes, beside matchbox which fills the screen
  xrestop       # e2e: what the game leaves on the X server after each game
  tiled         # vxmap's Tiled maps are read and written by Tiled itself in the tests
  time          # make bench: CPU and peak memory of whole runs
  stress-ng     # make e2e-stress: the end-to-end run with every core busy
  tesseract-ocr # e2e: the words of the message boxes the system draws, read from screenshots
  weston zenity # native Wayland: a compositor inside Xvfb, and the message boxes SDL shows there
  # the Debian package and its checks: CPack's dependency list, lintian, the desktop entry, the
  # metainfo and the manual pages
  dpkg-dev file lintian desktop-file-utils appstream groff-base man-db
  # the page for browsers (make web) and its end-to-end test in headless Chromium
  emscripten chromium
  brotli        # the page's large files compressed beside them (.br), for servers that send them
  # the Windows build: the cross compiler, Wine to run its tests, and zlib for Windows (the other
  # libraries are cross-built from Debian's sources by scripts/windows-deps.sh)
  g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev
  nsis          # the Windows installer and its uninstaller (makensis)
)
case $set_name in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/deps.sh [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  run=(false)
fi
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same time (a second build, the system's own updates) holds the
# package lock for a while: wait for it instead of failing.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}" >&2
  if [ "${run[*]}" = false ]; then
    echo "deps: missing Debian packages: ${missing[*]}" >&2
    echo "deps: install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  if ! "${run[@]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; then
    "${run[@]}" "${apt[@]}" update
    if ! "${run[@]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; then
      echo "deps: could not install: ${missing[*]}" >&2
      echo "deps: install them as root: apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
fi

[ "$set_name" = test ] || exit 0

# The Windows build's and the page's libraries come from Debian's source packages (make
# windows-deps and web-deps build them): apt-get source needs a deb-src entry for the mirror the
# machine already uses.
if ! grep -rqs '^\(Types:.*deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  src_list=/etc/apt/sources.list.d/vexmire-deb-src.sources
  echo "deps: adding the source entries $src_list" >&2
  if [ "${run[*]}" = false ]; then
    echo "deps: add a deb-src entry for your Debian mirror as root, then run apt-get update" >&2
    exit 1
  fi
  # The deb822 entries of the machine with their type turned into deb-src; a one-line
  # sources.list becomes deb822 entries of the same mirror and suites.
  entries=$(
    { cat /etc/apt/sources.list.d/*.sources 2>/dev/null; echo; } |
      awk -v RS= '/Types:[^\n]*deb/ && /debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print; print "" }'
    { grep -hs '^deb .*debian' /etc/apt/sources.list || true; } |
      awk '{ printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n\n", $2, $3 }'
  )
  printf '%s\n' "$entries" | "${run[@]}" tee "$src_list" >/dev/null
  "${run[@]}" "${apt[@]}" update
fi
# An entry whose lists were never fetched (added by hand, or by a run cut short) finds no source.
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
  [ "${run[*]}" != false ] || { echo "deps: run apt-get update as root: the source lists are missing" >&2; exit 1; }
  "${run[@]}" "${apt[@]}" update
fi
