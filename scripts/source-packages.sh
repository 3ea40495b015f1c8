# Helpers for building libraries from Debian's source packages into a cache outside the checkout.
# Sourced by the scripts that build another system's libraries (scripts/web-deps.sh): it names the
# versions, fetches and unpacks the sources, keeps one folder per set of versions, and runs CMake.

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
