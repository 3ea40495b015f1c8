#!/usr/bin/env bash
# House rules a grep can check, over src/ and tools/ (tests, benchmarks and fuzz targets aside):
# - each module includes only its own layer and the layers below it (the table of
#   docs/architecture.md), with the few calls the game's design orders across, listed by name;
# - SDL only in its backend (and in benchmarks, where it is the yardstick), never in a platform header;
# - a header of the system (POSIX, Win32, the browser's, X11, GL) only in the system layer's folders
#   that own it; elsewhere the C and C++ standard libraries and the libraries we build on only;
# - no `extern` in a source file: what modules share is declared once, in a header.
# usage: scripts/check-boundaries.sh [ROOT]; exit 1 with every break listed.
set -u
root=${1:-.}
cd "$root" || exit 2
fail=0
report() { echo "$1:"; echo "$2" | sed 's/^/  /'; fail=1; }

# --- SDL
hits=$(grep -rnE '#\s*include\s*[<"]SDL' src tools tests fuzz --include=*.cpp --include=*.h 2>/dev/null | grep -v '^src/platform/sdl/')
[ -z "$hits" ] || report "SDL included outside src/platform/sdl/" "$hits"
hits=$(grep -nE '#\s*include\s*[<"]SDL' src/platform/*.h 2>/dev/null)
[ -z "$hits" ] || report "platform headers must not include SDL" "$hits"

# --- The layers: what a module of each folder may include besides its own folder.
declare -A may=(
  [app]="game render map res device platform"
  [render]="game map res platform"
  [game]="map res device platform"
  [map]="res platform"
  [res]="platform"
  [device]="platform"
  [platform]=""
)
# Calls across that the game's design orders, so their includes stay: FILE INCLUDED-HEADER.
declare -A ordered=(
  ["src/game/game_state.cpp render/light.h"]=1      # NewGame builds the remap tables
  ["src/res/sprite_images.cpp game/objects.h"]=1    # LoadSpriteImages creates the object pool...
  ["src/res/sprite_images.cpp render/font.h"]=1     # ...and loads the font
  ["src/device/sound.cpp res/resource_file.h"]=1    # OpenSound reads the sounds as data files
)
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
hits=""
while IFS=: read -r file line text; do
  layer=${file#src/}; layer=${layer%%/*}
  [ -n "${may[$layer]+set}" ] || continue   # src/main.cpp: the program, above every layer
  [[ $text =~ $include_re ]] || continue
  header=${BASH_REMATCH[1]}
  target=${header%%/*}
  [ "$target" = "$header" ] && continue      # beside the file, in its own folder
  [ -n "${may[$target]+set}" ] || continue   # not one of ours (tools/common, generated)
  if [ "$target" = platform ] && [[ $header =~ ^platform/([a-z]+)/ ]]; then
    # Within platform/: a backend or a system keeps to its own folder and the shared one.
    [[ $file == src/platform/${BASH_REMATCH[1]}/* ]] ||
      hits+="$file:$line: includes $header, another backend's or system's own"$'\n'
    continue
  fi
  [ "$target" = "$layer" ] && continue
  case " ${may[$layer]} " in *" $target "*) continue ;; esac
  [ -n "${ordered["$file $header"]+set}" ] && continue
  hits+="$file:$line: $layer/ includes $header"$'\n'
done < <(grep -rnE '^\s*#\s*include\s*"' src --include=*.cpp --include=*.h)
[ -z "$hits" ] || report "includes against the layer table (docs/architecture.md)" "${hits%$'\n'}"

# --- System headers. Everywhere: the C and C++ standard libraries, the libraries the build
# links on every system, the compiler's intrinsics, and <strings.h> (strcasecmp: mingw and
# emscripten have it too). The system layer's folders add the headers of their own system.
std="algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes climits
clocale cmath compare complex concepts condition_variable cstdarg cstddef cstdint cstdio cstdlib cstring ctime
cwchar cwctype deque exception filesystem forward_list fstream functional future initializer_list iomanip ios
iosfwd iostream istream iterator limits list locale map memory mutex new numbers numeric optional ostream queue
random ranges ratio regex set shared_mutex source_location span sstream stack stdexcept streambuf string
string_view system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility variant
vector CLI/CLI.hpp png.h zlib.h xxhash.h ft2build.h pugixml.hpp immintrin.h emmintrin.h strings.h"
posix="unistd.h fcntl.h dirent.h pwd.h libgen.h pthread.h signal.h time.h errno.h poll.h sys/[a-z_]+.h"
windows="windows.h fcntl.h io.h shlobj.h shellapi.h knownfolders.h direct.h process.h"
web="emscripten.h emscripten/[a-z_]+.h"
sdl="X11/[A-Za-z]+.h GL/[a-z]+.h time.h"
allowed() {   # FILE HEADER: is the header allowed in the file?
  local file=$1 header=$2 extra="" pattern
  case $file in
    src/platform/posix/*) extra=$posix ;;
    src/platform/windows/*) extra=$windows ;;
    src/platform/web/* | src/platform/sdl/web/*) extra="$web $posix" ;;
    src/platform/sdl/alsa/*) extra="$sdl alsa/asoundlib.h" ;;
    src/platform/sdl/wayland/*) extra="$sdl wayland-client.h" ;;
    src/platform/sdl/*) extra=$sdl ;;
  esac
  for pattern in $std $extra; do
    [[ $header =~ ^${pattern//./\\.}$ ]] && return 0
  done
  [[ $header =~ ^SDL && $file == src/platform/sdl/* ]] && return 0
  return 1
}
system_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>'
hits=""
while IFS=: read -r file line text; do
  [[ $text =~ $system_re ]] || continue
  header=${BASH_REMATCH[1]}
  allowed "$file" "$header" || hits+="$file:$line: <$header>"$'\n'
done < <(grep -rnE '^\s*#\s*include\s*<' src tools)
[ -z "$hits" ] || report "system headers outside the system layer (use src/platform/system.h and its siblings)" "${hits%$'\n'}"

# --- extern in a source file: a declaration that belongs in the header of the module that owns it.
hits=$(grep -rnE '^\s*extern\b' src tools --include=*.cpp)
[ -z "$hits" ] || report "extern in a source file (declare it in its module's header)" "$hits"

exit $fail
