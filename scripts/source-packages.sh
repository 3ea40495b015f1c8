# Helpers for building libraries from Debian's source packages into a cache outside the checkout.
# Sourced by the scripts that build another system's libraries (scripts/web-deps.sh,
# scripts/windows-deps.sh): it names the versions, keeps one folder per set of versions (a script
# or a version changed is a new folder; the old ones stay for the checkouts that still use them),
# fetches and unpacks the sources, and runs CMake.

# source_version NAME[=VERSION]: the version apt-get source would fetch (the pinned one if given).
source_version() {
  local s=$1 name=${1%%=*} version
  if [[ $s == *=* ]]; then
    echo "${s#*=}"
    return
  fi
  version=$(apt-get source --print-uris "$name" 2>/dev/null |
            sed -n "s/^'[^']*' ${name}_\([^ ]*\)\.dsc .*/\1/p" | head -1)
  [ -n "$version" ] || { echo "no source package $name: is there a deb-src entry (scripts/deps.sh test adds it)?" >&2; return 1; }
  echo "$version"
}

# cache_key TEXT: TEXT made fit for a folder name.
cache_key() { local k=$1; echo "${k//[^A-Za-z0-9._-]/_}"; }

# lock_cache FOLDER: waits until no other build of the same cache runs (file descriptor 9).
lock_cache() {
  mkdir -p "$1"
  exec 9>"$1/.lock"
  flock 9
}

# unpack_source NAME VERSION WORK: fetches the source package into WORK and unpacks it to
# WORK/src-NAME; the log of both is WORK/fetch-NAME.log.
unpack_source() {
  local name=$1 version=$2 work=$3 dsc
  (cd "$work" && apt-get source --download-only "$name=$version") >"$work/fetch-$name.log" 2>&1 ||
    { cat "$work/fetch-$name.log" >&2; return 1; }
  dsc=$(ls "$work/${name}_"*.dsc | head -1)
  dpkg-source --no-check -x "$dsc" "$work/src-$name" >>"$work/fetch-$name.log" 2>&1 ||
    { cat "$work/fetch-$name.log" >&2; return 1; }
}

# build_with_cmake TAG WORK NAME JOBS CONFIGURE...: runs the configure command CONFIGURE (cmake -S .. -B
# WORK/build-NAME with its options, or a wrapper of it), then builds and installs that folder. The
# log is WORK/NAME.log; a failure shows its end and says which step failed, after TAG.
build_with_cmake() {
  local tag=$1 work=$2 name=$3 jobs=$4
  shift 4
  "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; echo "$tag: configuring $name failed" >&2; return 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; echo "$tag: building $name failed" >&2; return 1; }
}

# describe_sources SOURCE...: one line "NAME VERSION" per source package (NAME[=VERSION]).
describe_sources() {
  local s v
  for s in "$@"; do
    v=$(source_version "$s") || return 1
    echo "${s%%=*} $v"
  done
}

# open_library_cache TAG KIND KEY [--prefix]: the folder of one set of libraries, set as $prefix:
# KIND's cache folder, then KEY. With --prefix it prints the folder and ends the script. Else the
# script ends at once when the set is whole (also after waiting for another build of the cache);
# when not, $prefix is emptied for the build to install into (the libraries' .pc files and CMake
# packages name the folder they were installed into, so they go straight to their place) and
# $work is a scratch folder, removed when the script ends.
open_library_cache() {
  local tag=$1 kind=$2 key=$3
  local cache=${XDG_CACHE_HOME:-$HOME/.cache}/vexmire/$kind
  prefix=$cache/$(cache_key "$key")
  if [ "${4:-}" = --prefix ]; then
    echo "$prefix"
    exit 0
  fi
  [ -f "$prefix/.complete" ] && exit 0
  # Two builds at once would build the same folder twice: the second waits for the first.
  lock_cache "$cache"
  [ -f "$prefix/.complete" ] && exit 0
  echo "$tag: building the libraries into $prefix" >&2
  work=$(mktemp -d "$cache/work.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  rm -rf "$prefix"
  mkdir -p "$prefix/licenses" "$prefix/include" "$prefix/lib"
}

# unpack_sources SOURCE...: each source package unpacked into $work, its copyright file into
# $prefix/licenses; the versions are those of describe_sources in $manifest.
unpack_sources() {
  local s name
  for s in "$@"; do
    name=${s%%=*}
    unpack_source "$name" "$(awk -v n="$name" '$1 == n { print $2 }' <<<"$manifest")" "$work" || return 1
    cp "$work/src-$name/debian/copyright" "$prefix/licenses/$name.txt"
  done
}

# stage_cli11: CLI11 into $prefix, headers and the CMake package that finds them relative to itself.
stage_cli11() {
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/include/CLI "$prefix/include/"
  cp -r /usr/share/cmake/CLI11 "$prefix/share/cmake/"
  cp /usr/share/doc/libcli11-dev/copyright "$prefix/licenses/cli11.txt"
}

# close_library_cache TAG: the versions kept beside the libraries, then the mark that says the
# folder is whole, written last.
close_library_cache() {
  printf '%s\n' "$manifest" >"$prefix/versions.txt"
  touch "$prefix/.complete"
  echo "$1: done" >&2
}
