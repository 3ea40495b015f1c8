#!/usr/bin/env bash
# Cross-builds the Windows build's libraries once from Debian's source packages into a cache outside
# the checkout, in a folder named for their versions: scripts/windows-deps.sh [--prefix]
#
# --prefix prints that folder and builds nothing. Nothing is fetched but Debian's own source packages
# (apt-get source, with the deb-src entry scripts/deps.sh adds); GoogleTest is built from
# /usr/src/googletest, CLI11 is header-only and zlib comes built as libz-mingw-w64-dev.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${VX_DEPS_JOBS:-4}
# shellcheck source=scripts/source-packages.sh
. "$root/scripts/source-packages.sh"
# The source packages, newest the mirror serves; libpng's newest security upload has no source
# there, so it is pinned to the one that has.
sources=(libsdl2 libsdl2-mixer libpng1.6=1.6.39-2+deb12u5 freetype xxhash pugixml)

# One line per ingredient: its name and version, then what decides how it is built.
describe() {
  describe_sources "${sources[@]}" || return 1
  echo "googletest $(dpkg-query -W -f='${Version}' googletest)"
  echo "cli11 $(dpkg-query -W -f='${Version}' libcli11-dev)"
  echo "zlib $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
  echo "compiler $(x86_64-w64-mingw32-g++-posix -dumpfullversion) $(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)"
  sha256sum "$0" "$toolchain" "$root/scripts/source-packages.sh" | cut -d' ' -f1
}

manifest=$(describe)
version_of() { awk -v n="$1" '$1 == n { print $2 }' <<<"$manifest"; }
key="sdl2-$(version_of libsdl2)_mixer-$(version_of libsdl2-mixer)_png-$(version_of libpng1.6)"
key+="_ft-$(version_of freetype)_xxh-$(version_of xxhash)_pugi-$(version_of pugixml)-$(sha256sum <<<"$manifest" | cut -c1-8)"
open_library_cache windows-deps windows-deps "$key" "${1:-}"
stage=$prefix

cmake_build() {   # cmake_build <source folder> <name> [cmake options...]
  local src=$1 name=$2
  shift 2
  build_with_cmake windows-deps "$work" "$name" "$jobs" cmake -S "$src" -B "$work/build-$name" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVX_WINDOWS_DEPS="$stage" -DCMAKE_INSTALL_PREFIX="$stage" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_LIBDIR=lib "$@"
}

unpack_sources "${sources[@]}" || exit 1

cmake_build "$work/src-libsdl2" sdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
# Only WAV is played: every codec that needs a library of its own (or the external/ folder
# Debian's tarball leaves out) is off.
cmake_build "$work/src-libsdl2-mixer" sdl2_mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2MIXER_WAVE=ON
cmake_build "$work/src-libpng1.6" libpng -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF
cmake_build "$work/src-freetype" freetype -DBUILD_SHARED_LIBS=ON -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_build "$work/src-xxhash/cmake_unofficial" xxhash -DBUILD_SHARED_LIBS=ON \
  -DXXHASH_BUILD_XXHSUM=OFF
# pugixml (vxmap's Tiled maps) as a static library: no DLL more beside the tools.
cmake_build "$work/src-pugixml" pugixml -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
cmake_build /usr/src/googletest googletest -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
cp /usr/share/doc/googletest/copyright "$stage/licenses/googletest.txt"

stage_cli11
# What the executables carry besides: zlib, and the compiler's C++ and threads runtime.
cp /usr/share/doc/libz-mingw-w64/copyright "$stage/licenses/zlib.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64-runtime.txt"
close_library_cache windows-deps
