#!/usr/bin/env bash
# Builds the browser build's libraries once with emscripten from Debian's source packages into a
# cache outside the checkout, in a folder named for their versions: scripts/web-deps.sh [--prefix]
#
# --prefix prints that folder and builds nothing. Nothing is fetched but Debian's own source packages
# (apt-get source, with the deb-src entry scripts/deps.sh adds); CLI11 is header-only. Emscripten's
# own SDL2 port would be downloaded, which Debian's emscripten refuses: SDL2 is built here instead.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/source-packages.sh"
jobs=${VX_DEPS_JOBS:-4}
# Debian's emscripten runs on the machine's node, which finds Debian's acorn only through this.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The source packages, newest the mirror serves; the newest security uploads of zlib and libpng have
# no source there, so those two are pinned to the ones that have.
sources=(libsdl2 libsdl2-mixer zlib=1:1.2.13.dfsg-1 libpng1.6=1.6.39-2+deb12u5 xxhash)

describe() {
  describe_sources "${sources[@]}" || return 1
  echo "cli11 $(dpkg-query -W -f='${Version}' libcli11-dev)"
  echo "emscripten $(dpkg-query -W -f='${Version}' emscripten)"
  sha256sum "$0" "$root/scripts/source-packages.sh" | cut -d' ' -f1
}

manifest=$(describe)
version_of() { awk -v n="$1" '$1 == n { print $2 }' <<<"$manifest"; }
key="sdl2-$(version_of libsdl2)_mixer-$(version_of libsdl2-mixer)_png-$(version_of libpng1.6)"
key+="_z-$(version_of zlib)-$(sha256sum <<<"$manifest" | cut -c1-8)"
# SDL2's configure step under emscripten takes minutes.
open_library_cache web-deps web-deps "$key" "${1:-}"
stage=$prefix

cmake_build() {   # cmake_build <source folder> <name> [cmake options...]
  local src=$1 name=$2
  shift 2
  build_with_cmake web-deps "$work" "$name" "$jobs" emcmake cmake -S "$src" -B "$work/build-$name" \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_LIBDIR=lib "$@"
}

unpack_sources "${sources[@]}" || exit 1

# No threads: a page with threads needs cross-origin isolation headers that a plain static server
# does not send.
cmake_build "$work/src-libsdl2" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
# Debian's zlib source leaves out the Windows files its CMake build names: its own configure it is.
(cd "$work/src-zlib" && emconfigure ./configure --static --prefix="$stage" && emmake make -j "$jobs" libz.a &&
  emmake make install) >"$work/zlib.log" 2>&1 ||
  { tail -30 "$work/zlib.log" >&2; echo "web-deps: building zlib failed" >&2; exit 1; }
cmake_build "$work/src-libpng1.6" libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$stage" -DZLIB_LIBRARY="$stage/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$stage/include"
# Only WAV is played: every codec that needs a library of its own is off.
cmake_build "$work/src-libsdl2-mixer" sdl2_mixer -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
  -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$stage/lib/cmake/SDL2"
cmake_build "$work/src-xxhash/cmake_unofficial" xxhash -DBUILD_SHARED_LIBS=OFF -DXXHASH_BUILD_XXHSUM=OFF

stage_cli11
close_library_cache web-deps
