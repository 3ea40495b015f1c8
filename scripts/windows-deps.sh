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
  local s v
  for s in "${sources[@]}"; do
    v=$(source_version "$s") || return 1
    echo "${s%%=*} $v"
  done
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
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vexmire/windows-deps
prefix=$cache/$(cache_key "$key")

if [ "${1:-}" = --prefix ]; then
  echo "$prefix"
  exit 0
fi
[ -f "$prefix/.complete" ] && exit 0

# Two builds at once would build the same folder twice: the second waits for the first.
lock_cache "$cache"
[ -f "$prefix/.complete" ] && exit 0

echo "windows-deps: building the Windows libraries into $prefix" >&2
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The libraries' .pc files and CMake packages name the folder they were installed into, so they go
# straight to their place; only the mark written last says the folder is whole.
stage=$prefix
rm -rf "$stage"
mkdir -p "$stage/licenses"

cmake_build() {   # cmake_build <source folder> <name> [cmake options...]
  local src=$1 name=$2
  shift 2
  cmake -S "$src" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DVX_WINDOWS_DEPS="$stage" -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_LIBDIR=lib "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; echo "windows-deps: configuring $name failed" >&2; return 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; echo "windows-deps: building $name failed" >&2; return 1; }
}

for s in "${sources[@]}"; do
  name=${s%%=*}
  unpack_source "$name" "$(version_of "$name")" "$work" || exit 1
  cp "$work/src-$name/debian/copyright" "$stage/licenses/$name.txt"
done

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

# CLI11 is headers and a CMake package that finds them relative to itself.
mkdir -p "$stage/include" "$stage/share/cmake"
cp -r /usr/include/CLI "$stage/include/"
cp -r /usr/share/cmake/CLI11 "$stage/share/cmake/"
cp /usr/share/doc/libcli11-dev/copyright "$stage/licenses/cli11.txt"
# What the executables carry besides: zlib, and the compiler's C++ and threads runtime.
cp /usr/share/doc/libz-mingw-w64/copyright "$stage/licenses/zlib.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64-runtime.txt"
printf '%s\n' "$manifest" >"$stage/versions.txt"

touch "$stage/.complete"
echo "windows-deps: done" >&2
